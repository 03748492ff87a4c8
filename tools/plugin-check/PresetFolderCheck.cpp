// Checks the preset model on Windows, on a folder that check-windows.sh makes with links that
// only the Linux side can make (Wine makes none): every preset is listed once however many
// links lead to its folder, links back up the tree are not walked round, a rename by case
// leaves one entry, names that Windows takes for devices are neither listed nor loaded, and
// a save through a link writes where the link leads and keeps the link.
// usage: preset-folder-check --folder DIR   (DIR as check-windows.sh lays it out)

#include "CommandLine.h"
#include "FileReplace.h"
#include "PresetManager.h"
#include "Report.h"
#include "StubProcessor.h"

#include <iostream>

namespace PresetFolderCheck
{
namespace
{
using PluginCheck::Checks;
using PluginCheck::quoted;

const juce::Identifier userCategory ("User");

juce::String listed (const PresetManager& model)
{
    juce::StringArray names;
    for (const auto& category : model.getCategories())
        for (const auto& preset : model.getPresets (category))
            names.add (category + "/" + preset.name.toString());
    return names.joinIntoString (" ");
}

juce::String namesIn (const PresetManager& model, const juce::Identifier& category)
{
    juce::StringArray names;
    for (const auto& preset : model.getPresets (category))
        names.add (preset.name.toString());
    return names.joinIntoString (" ");
}

/** Both name the same place, in the system's spelling. */
bool samePath (const juce::File& found, const juce::File& expected)
{
    return found.getFullPathName() == followLinks (expected).getFullPathName() &&
           found != juce::File();
}

int run (const juce::File& folder)
{
    Checks checks;
    const auto root = folder.getChildFile ("presets/OXAL-2");
    const auto user = root.getChildFile ("User");
    const auto shared = folder.getChildFile ("Synced/Shared.molt");
    if (!checks.check (user.getChildFile ("Bass.molt").existsAsFile(),
                       "the preset folder " + root.getFullPathName() + " is laid out"))
        return checks.finish();

    // The scanner thread is never started: every rescan here is one the checks ask for. The
    // index and the current preset are read as rescans and saves leave them, without the
    // jobs they post to the message thread (under Wine, the framework's dispatch loop now and
    // then kept one waiting for over a minute).
    juce::TimeSliceThread scanner ("Preset Scanner Thread");
    StubStateProcessor processor;
    int loads = 0;
    juce::Array<juce::File> loadFailures, saveFailures;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    PresetManager model (processor, processor.state, root, ".molt", scanner);
    Checks::note ("first scan: " +
                  juce::String (juce::Time::getMillisecondCounterHiRes() - start, 1) + " ms");
    model.setPresetLoader (
        [&loads] (const void*, int)
        {
            ++loads;
            return true;
        });
    model.setLoadFailureHandler ([&loadFailures] (const juce::File& file)
                                 { loadFailures.add (file); });
    model.setSaveFailureHandler ([&saveFailures] (const juce::File& file)
                                 { saveFailures.add (file); });

    // Favourites leads to Drums, A's three links to the preset folder and the one above it;
    // each folder is read once, and a link takes no folder away from the category it lies in.
    // The folder AUX, the link LPT1 and four presets in User bear devices' names.
    const juce::String expected =
        "User/Bass User/Charlie User/Linked A/Alpha Drums/Kick Drums/Snare";
    const auto found = listed (model);
    checks.check (found == expected, "linked and looped folders list each preset once: " +
                                         quoted (found) + " (expected " + quoted (expected) + ")");

    PresetFolderListing listing (root, "*.molt");
    listing.refresh();
    checks.check (listing.getFoldersReadByLastRefresh() == 5,
                  "the walk reads the preset folder, User, Drums, A and the folder above: " +
                      juce::String (listing.getFoldersReadByLastRefresh()) + " folders");

    // The system's own final path, which the walk and saves go by.
    checks.check (
        samePath (followLinks (root.getChildFile ("Favourites")), root.getChildFile ("Drums")),
        "a folder link leads to its folder: " +
            followLinks (root.getChildFile ("Favourites")).getFullPathName());
    checks.check (
        samePath (followLinks (root.getChildFile ("A/up3")), folder.getChildFile ("presets")),
        "a link two folders up leads there: " +
            followLinks (root.getChildFile ("A/up3")).getFullPathName());
    checks.check (samePath (followLinks (user.getChildFile ("Linked.molt")), shared),
                  "a file link leads to its file: " +
                      followLinks (user.getChildFile ("Linked.molt")).getFullPathName());

    for (const auto* name : {"CON.molt", "nul.molt", "Com1 .molt"})
    {
        const auto device = user.getChildFile (name);
        const bool refused = !model.loadPreset (PresetRecord (device, userCategory));
        checks.check (refused && loadFailures.contains (device) && loads == 0,
                      juce::String ("loading ") + quoted (name) + " is refused");
    }

    const auto newDevice = user.getChildFile ("COM2.molt");
    model.savePreset (newDevice);
    bool deviceWritten = false;
    for (const auto& entry :
         juce::RangedDirectoryIterator (user, false, "*", juce::File::findFilesAndDirectories))
        deviceWritten = deviceWritten || entry.getFile().getFileName() == "COM2.molt";
    checks.check (saveFailures.contains (newDevice) && !deviceWritten,
                  "saving as \"COM2\" is refused and writes nothing");

    // Saved through the link: the file it leads to takes the state, and the link stays.
    model.savePreset (user.getChildFile ("Linked.molt"));
    juce::MemoryBlock state, written;
    processor.getStateInformation (state);
    shared.loadFileAsData (written);
    checks.check (written == state && saveFailures.size() == 1,
                  "a save through a file link writes the file it leads to");
    checks.check (samePath (followLinks (user.getChildFile ("Linked.molt")), shared),
                  "the link stays a link after the save");

    // Wine renames by case only in two steps; between them no rescan runs.
    const auto charlie = user.getChildFile ("Charlie.molt");
    const auto between = user.getChildFile ("Charlie.renaming");
    const bool renamed =
        charlie.moveFileTo (between) && between.moveFileTo (user.getChildFile ("CHARLIE.molt"));
    model.rescan();
    checks.check (renamed && namesIn (model, userCategory) == "Bass CHARLIE Linked",
                  "a preset renamed by case only is listed once: " +
                      quoted (namesIn (model, userCategory)));

    // "BASS" over Bass.molt replaces that preset and keeps its name, as the system does.
    model.savePreset (user.getChildFile ("BASS.molt"));
    const auto current = model.getCurrentPreset();
    checks.check (namesIn (model, userCategory) == "Bass CHARLIE Linked" &&
                      current.name.toString() == "Bass" && current.category == userCategory,
                  "\"BASS\" saved over Bass.molt leaves one entry, and it is current: " +
                      quoted (namesIn (model, userCategory)) + ", current " +
                      quoted (current.category.toString() + "/" + current.name.toString()));

    return checks.finish();
}
} // namespace
} // namespace PresetFolderCheck

int main (int argc, char** argv)
{
    CommandLine line ({{"--folder"}});
    if (!line.parse (argc, argv) || line.file ("--folder") == juce::File())
    {
        std::cerr << (line.error.isNotEmpty() ? line.error : juce::String ("--folder is required"))
                  << "\nusage: preset-folder-check --folder DIR\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    return PresetFolderCheck::run (line.file ("--folder"));
}
