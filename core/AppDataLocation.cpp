#include "AppDataLocation.h"

#include "SystemNames.h"

#if JUCE_LINUX || JUCE_BSD
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
// Where the framework finds the home folder, checked before it reads the bytes as UTF-8: a
// home named in a legacy 8-bit encoding would give paths that it cannot take apart again.
bool homeFolderIsUsable()
{
    const char* home = std::getenv ("HOME");

    if (home == nullptr)
        if (const auto* account = ::getpwuid (::getuid()))
            home = account->pw_dir;

    return home != nullptr && isWellFormedName (home);
}
#endif

juce::File sharedAppDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    if (!homeFolderIsUsable())
        return {};

    // The common folder maps to /opt here, which ordinary users cannot write; the
    // user's folder follows XDG_CONFIG_HOME, else ~/.config.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
#endif
}
} // namespace

juce::File getSharedAppDataFile (const juce::String& relativePath)
{
    const auto folder = sharedAppDataFolder();

    // A child of no folder would be a child of the file system's root.
    if (!hasWellFormedPath (folder) || !juce::File::isAbsolutePath (folder.getFullPathName()))
        return {};

    return folder.getChildFile (relativePath);
}
