#include "AppDataLocation.h"

juce::File getSharedAppDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // The common folder maps to /opt here, which ordinary users cannot write; the
    // user's folder follows XDG_CONFIG_HOME, else ~/.config.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
#endif
}
