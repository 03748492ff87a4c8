// Feeds arbitrary bytes to the settings store as the content of its file, then uses
// what it read the way an instance uses a saved default.

#include "FuzzReplay.h"
#include "Preferences.h"
#include "TestFolders.h"

namespace
{
juce::File settingsFile;
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // The store syncs the file to disk on every write: in a RAM folder that costs nothing,
    // so a busy disk does not slow the run down.
    const juce::File ramFolder ("/dev/shm");
    const auto folder =
        ramFolder.isDirectory() && ramFolder.hasWriteAccess()
            ? ramFolder.getChildFile ("oxal-settings-fuzz-" + juce::Uuid().toString())
            : TestFolders::createUnique ("oxal-settings-fuzz");
    folder.createDirectory();
    settingsFile = folder.getChildFile ("settings.pref");
    std::atexit ([] { settingsFile.getParentDirectory().deleteRecursively(); });

    if (const auto result = FuzzReplay::runIfAsked (*argc, *argv))
        std::exit (*result);

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (!settingsFile.replaceWithData (data, size))
        return 0;

    Preferences preferences (settingsFile);

    // A file the store could not read is kept whole beside the new one.
    const auto setAside = settingsFile.getSiblingFile ("settings.pref.unreadable-1");
    if (setAside.exists())
    {
        juce::MemoryBlock kept;
        if (!setAside.loadFileAsData (kept) || kept != juce::MemoryBlock (data, size))
            std::abort();
        setAside.deleteFile();
    }

    const auto savedDefault = preferences.getChildWithName ("OXAL_2");

    if (savedDefault.isValid())
    {
        auto state = juce::ValueTree ("OXAL_2");
        state.copyPropertiesAndChildrenFrom (savedDefault, nullptr);
        if (auto xml = state.createXml())
            juce::ignoreUnused (xml->toString().length());
    }

    // A change rewrites the file from the tree that was read.
    preferences.tree.setProperty ("touched", true, nullptr);
    return 0;
}
