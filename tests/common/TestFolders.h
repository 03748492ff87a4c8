#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace TestFolders
{
/** A new folder under the system's temporary folder. The name carries a UUID:
    test processes run in parallel, and two of them must never pick the same one. */
inline juce::File createUnique (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

/** Points HOME at a fresh folder, so every settings file and preset folder an
    instance writes stays out of the real user's folder. */
inline juce::File useFreshHome (const juce::String& prefix)
{
    auto home = createUnique (prefix);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return home;
}
} // namespace TestFolders
