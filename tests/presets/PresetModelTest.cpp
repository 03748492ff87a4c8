/*
 * Tests for the preset manager that the PresetFolderTest fixture builds over a temporary preset
 * root. They check how file paths map to categories, and how the current preset is kept in the
 * processor's state under "Curr_Preset" with "Curr_File" and "Curr_Cat". They also check how
 * listeners are called and how rescans pick up changes on disk. Most tests write files with
 * addPreset, build the model with makeManager, then call rescan and runPostedJobs, because
 * list-change calls only show up once the posted jobs run. Two tests go beyond the model: one
 * drives PresetFolderListing on its own to count the folders each refresh reads, and one rescans
 * from several threads to expose lock-order hangs.
 */
#include "PresetFolderListing.h"
#include "PresetTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
// The child the model writes its current record into; if no such child exists, the returned tree
// is invalid and its properties read as empty.
juce::ValueTree currentPresetChild (const TestProcessor& processor)
{
    return processor.state.state.getChildWithName ("Curr_Preset");
}

// Builds the record the same way the expectations need it, so equality covers both the file and
// the category.
PresetRecord recordFor (const juce::File& file, const char* category)
{
    return PresetRecord (file, category);
}
} // namespace

using PresetModel = PresetFolderTest;

TEST_F (PresetModel, FolderLayoutGivesTheCategories)
{
    addPreset ("Root.molt");
    addPreset ("User/Mine.molt");
    addPreset ("Factory Presets/Bass/Deep.molt");
    addPreset ("user/Lower.molt");
    addPreset ("Zebra/Stripe.molt");
    addPreset ("bass/Low.molt");
    addPreset ("Zebra/notes.txt");
    addPreset ("Empty/readme.txt");

    auto& model = makeManager();

    // Case counts: "User" and "user" are two categories, and Zebra comes before bass. Empty holds
    // only a .txt file, so it is not listed, and Root.molt at the top level is filed under User.
    EXPECT_EQ (model.getCategories(),
               juce::StringArray ({"Factory Presets", "User", "Zebra", "bass", "user"}));
    EXPECT_EQ (model.getNumCategories(), 5);
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"Mine", "Root"}));
    EXPECT_EQ (namesIn ("Factory Presets"), juce::StringArray ({"Deep"}));
    EXPECT_EQ (namesIn ("user"), juce::StringArray ({"Lower"}));
    // A category that is not listed yields an empty list, not an error.
    EXPECT_TRUE (model.getPresets ("Empty").isEmpty());
}

TEST_F (PresetModel, EmptyRootStillListsUser)
{
    auto& model = makeManager();

    // Building the model on an empty root creates the User folder, so User is listed with no
    // presets.
    EXPECT_TRUE (root().getChildFile ("User").isDirectory());
    EXPECT_EQ (model.getCategories(), juce::StringArray ({"User"}));
    EXPECT_TRUE (model.getPresets ("User").isEmpty());
}

TEST_F (PresetModel, NestedFilesBelongToTheFolderAtMostTenLevelsUp)
{
    auto& model = makeManager();

    // Depth 0 gives root/x.molt; depth 3 gives root/L1/L2/L3/x.molt.
    const auto nested = [this] (int depth)
    {
        auto folder = root();
        for (int level = 1; level <= depth; ++level)
            folder = folder.getChildFile ("L" + juce::String (level));
        return folder.getChildFile ("x.molt");
    };

    const struct
    {
        int depth;
        const char* category;
    } cases[] = {{0, "User"}, {1, "L1"}, {2, "L1"}, {10, "L1"}, {11, "L2"}, {12, "L3"}};

    for (const auto& c : cases)
        EXPECT_EQ (model.getCategoryForFile (nested (c.depth)).toString(), c.category) << c.depth;

    EXPECT_EQ (model.getCategoryForFile (root().getChildFile ("User/x.molt")).toString(), "User");

    const auto outside = temp.get().getChildFile ("elsewhere/x.molt");
    // Only checks that a file outside the root still gets some category; which one is not
    // asserted.
    EXPECT_TRUE (model.getCategoryForFile (outside).toString().isNotEmpty());

    writeFile (nested (11), "x");
    model.rescan();
    EXPECT_EQ (namesIn ("L2"), juce::StringArray ({"x"}));
    // After the rescan the depth-11 file is listed under L2. L1 holds no file within reach, so it
    // gets no category.
    EXPECT_FALSE (model.getCategories().contains ("L1"));
}

TEST_F (PresetModel, AllGivesEveryPresetInNameOrder)
{
    addPreset ("Zebra/b.molt");
    addPreset ("A.molt");
    addPreset ("All/Middle.molt");
    addPreset ("Factory Presets/C.molt");

    auto& model = makeManager();

    // A folder named All is filed under the same name, and All heads the categories.
    EXPECT_EQ (model.getCategories()[0], "All");
    // "All" gathers every preset from every folder, sorted by name case-sensitively, so "b" comes
    // after "Middle".
    EXPECT_EQ (namesIn ("All"), juce::StringArray ({"A", "C", "Middle", "b"}));
}

TEST_F (PresetModel, SameNameInOneCategoryKeepsTheFileFoundFirst)
{
    const auto first = addPreset ("Bass/one/Same.molt");
    auto& model = makeManager();

    // A second file with the same name in the same category, under another sub-folder, added after
    // the first scan.
    const auto second = addPreset ("Bass/two/Same.molt");
    model.rescan();
    ASSERT_EQ (model.getPresets ("Bass").size(), 1);
    // The copy indexed first wins; the later duplicate is dropped, not listed beside it.
    EXPECT_EQ (model.getPresets ("Bass")[0].file, first);

    first.deleteFile();
    model.rescan();
    model.rescan();
    ASSERT_EQ (model.getPresets ("Bass").size(), 1);
    // Once the first file is gone, the remaining duplicate takes its place.
    EXPECT_EQ (model.getPresets ("Bass")[0].file, second);
}

TEST_F (PresetModel, ListenersHearEveryCurrentPresetChange)
{
    const auto mine = addPreset ("User/Mine.molt");
    auto& model = makeManager();

    RecordingListener listener;
    model.addListener (&listener);
    // Adding a listener calls it at once with the current preset, which is the Default record
    // before any choice.
    ASSERT_EQ (listener.currentChanges.size(), 1u);
    EXPECT_EQ (listener.currentChanges[0], PresetRecord::makeDefault());

    // Added twice: called at once again, yet kept once.
    model.addListener (&listener);
    EXPECT_EQ (listener.currentChanges.size(), 2u);

    model.setCurrentPreset (mine, "User");
    // Setting a preset runs the handler at least twice; the last call carries the new record, and
    // both state properties are written.
    EXPECT_GE (listener.currentChanges.size(), 4u);
    EXPECT_EQ (listener.currentChanges.back(), recordFor (mine, "User"));
    EXPECT_EQ (currentPresetChild (processor)["Curr_File"].toString(), mine.getFullPathName());
    EXPECT_EQ (currentPresetChild (processor)["Curr_Cat"].toString(), "User");

    // Nothing changes in the state, yet the handler still runs twice.
    const auto callsBefore = listener.currentChanges.size();
    model.setCurrentPreset (mine, "User");
    EXPECT_EQ (listener.currentChanges.size(), callsBefore + 2);

    model.removeListener (&listener);
    model.setCurrentPreset (mine, "User");
    // After removal the listener hears nothing, although the model still runs its handler.
    EXPECT_EQ (listener.currentChanges.size(), callsBefore + 2);
}

TEST_F (PresetModel, LastAddedListenerIsCalledFirst)
{
    auto& model = makeManager();

    std::vector<const RecordingListener*> order;
    RecordingListener first, second, third;

    for (auto* listener : {&first, &second, &third})
    {
        listener->callOrder = &order;
        model.addListener (listener);
    }

    // Drops the calls made by addListener itself, so only the setCurrentPreset calls are checked.
    order.clear();
    model.setCurrentPreset (addPreset ("User/Mine.molt"), "User");

    // Every run of the handler tells all three, newest first.
    ASSERT_GE (order.size(), 6u);
    // A count that is a multiple of three shows that each handler run reached all three listeners.
    ASSERT_EQ (order.size() % 3, 0u);
    for (size_t i = 0; i < order.size(); i += 3)
        EXPECT_EQ (std::vector<const RecordingListener*> (order.begin() + (long) i,
                                                          order.begin() + (long) i + 3),
                   (std::vector<const RecordingListener*>{&third, &second, &first}));
}

TEST_F (PresetModel, StateDecidesTheCurrentPresetThroughTheLookup)
{
    const auto deep = addPreset ("Factory Presets/Deep.molt");
    const auto stripe = addPreset ("Zebra/Stripe.molt");
    auto& model = makeManager();

    // That path does not exist, so the lookup goes by name and finds Deep under Factory Presets,
    // even though User was asked for.
    model.setCurrentPreset (root().getChildFile ("User/Deep.molt"), "User");
    EXPECT_EQ (model.getCurrentPreset(), recordFor (deep, "Factory Presets"));

    model.setCurrentPreset (root().getChildFile ("User/Ghost.molt"), "User");
    // No preset has that name anywhere, so the lookup falls back to the Default record.
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());

    // A restored state brings its preset back; one without a usable record changes nothing.
    auto restored = processor.state.copyState();
    auto child = restored.getChildWithName ("Curr_Preset");
    child.setProperty ("Curr_File", stripe.getFullPathName(), nullptr);
    child.setProperty ("Curr_Cat", "Zebra", nullptr);
    // Replacing the processor's state is enough to move the model's current preset; no call on the
    // model is needed.
    processor.state.replaceState (restored);
    EXPECT_EQ (model.getCurrentPreset(), recordFor (stripe, "Zebra"));

    auto withEmptyFile = restored.createCopy();
    withEmptyFile.getChildWithName ("Curr_Preset").setProperty ("Curr_File", "", nullptr);
    processor.state.replaceState (withEmptyFile);
    // An empty Curr_File, or a missing Curr_Preset child below, keeps the preset already chosen.
    EXPECT_EQ (model.getCurrentPreset(), recordFor (stripe, "Zebra"));

    auto withoutChild = restored.createCopy();
    withoutChild.removeChild (withoutChild.getChildWithName ("Curr_Preset"), nullptr);
    processor.state.replaceState (withoutChild);
    EXPECT_EQ (model.getCurrentPreset(), recordFor (stripe, "Zebra"));
}

TEST_F (PresetModel, PathsStoredOnAnotherSystemFindTheIndexedPreset)
{
    const auto warm = addPreset ("User/Warm.molt");
    const auto stripe = addPreset ("Zebra/Stripe.molt");
    auto& model = makeManager();

    // Windows, UNC and macOS paths from other machines; each one names User/Warm.molt, which
    // exists under this root.
    for (const char* stored : {"C:\\ProgramData\\MOLT Audio\\presets\\OXAL-2\\User\\Warm.molt",
                               "\\\\studio\\presets\\User\\Warm.molt",
                               "/Users/someone/Library/MOLT Audio/presets/OXAL-2/User/Warm.molt"})
    {
        SCOPED_TRACE (stored);
        // Resets to Stripe each round, so reaching Warm shows that this round's stored path was
        // resolved.
        model.setCurrentPreset (stripe, "Zebra");

        auto restored = processor.state.copyState();
        auto child = restored.getChildWithName ("Curr_Preset");
        child.setProperty ("Curr_File", stored, nullptr);
        child.setProperty ("Curr_Cat", "User", nullptr);
        processor.state.replaceState (restored);

        EXPECT_EQ (model.getCurrentPreset(), recordFor (warm, "User"));
    }
}

TEST_F (PresetModel, RescanTellsListenersOnlyThroughPostedJobs)
{
    auto& model = makeManager();
    RecordingListener listener;
    model.addListener (&listener);

    const auto added = addPreset ("Zebra/New.molt");
    // The test expects useTimeSlice to return 1000 after a scan that found the new file.
    EXPECT_EQ (model.useTimeSlice(), 1000);
    EXPECT_EQ (listener.listChanges, 0);
    // The index is already updated even though no listener has been called yet.
    EXPECT_EQ (namesIn ("Zebra"), juce::StringArray ({"New"}));

    runPostedJobs();
    EXPECT_EQ (listener.listChanges, 1);

    model.rescan();
    runPostedJobs();
    // A rescan that finds nothing new posts no list change.
    EXPECT_EQ (listener.listChanges, 1);

    added.deleteFile();
    model.rescan();
    runPostedJobs();
    EXPECT_EQ (listener.listChanges, 2);
    // Zebra disappears with its last file, while User stays even though it is empty.
    EXPECT_EQ (model.getCategories(), juce::StringArray ({"User"}));
}

TEST_F (PresetModel, VanishedCurrentPresetIsReplacedByLookup)
{
    const auto lead = addPreset ("User/Lead.molt");
    const auto otherLead = addPreset ("Zebra/Lead.molt");
    const auto solo = addPreset ("User/Solo.molt");
    addPreset ("User/Default Preset.molt");
    auto& model = makeManager();
    RecordingListener listener;
    model.addListener (&listener);

    model.setCurrentPreset (lead, "User");
    lead.deleteFile();
    model.rescan();
    runPostedJobs();
    // Lead in User is gone, so the lookup takes the only other Lead, in Zebra, and writes Zebra
    // back into the state.
    EXPECT_EQ (model.getCurrentPreset(), recordFor (otherLead, "Zebra"));
    EXPECT_EQ (currentPresetChild (processor)["Curr_Cat"].toString(), "Zebra");

    // Nothing of that name left: the Default record, in the model and in the state.
    model.setCurrentPreset (solo, "User");
    solo.deleteFile();
    model.rescan();
    runPostedJobs();
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
    EXPECT_EQ (listener.currentChanges.back(), PresetRecord::makeDefault());
    // The Default record is stored as an empty file path with "Default Preset" as the category.
    EXPECT_EQ (currentPresetChild (processor)["Curr_File"].toString(), "");
    EXPECT_EQ (currentPresetChild (processor)["Curr_Cat"].toString(), "Default Preset");

    // The Default record stays, even beside a preset that carries its name.
    otherLead.deleteFile();
    model.rescan();
    runPostedJobs();
    // Although User/Default Preset.molt exists on disk, the current preset stays the Default
    // record and is not swapped for that file.
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
}

TEST_F (PresetModel, JobsStillQueuedWhenTheModelIsGoneDoNothing)
{
    const auto doomed = addPreset ("Zebra/Doomed.molt");
    RecordingListener listener;
    {
        auto& model = makeManager();
        model.addListener (&listener);
        model.setCurrentPreset (doomed, "Zebra");
        addPreset ("User/Fresh.molt");
        doomed.deleteFile();
        model.rescan();
        // The model and the processor's pointer to it are both gone before the queued jobs run.
        manager.reset();
        processor.presets = nullptr;
    }

    // Counted after the model is destroyed, so only calls from the queued jobs could add to it.
    const auto callsBefore = listener.currentChanges.size();
    runPostedJobs();

    EXPECT_EQ (listener.listChanges, 0);
    EXPECT_EQ (listener.currentChanges.size(), callsBefore);
}

TEST_F (PresetModel, ConcurrentRescansNeverDeadlock)
{
    for (int i = 0; i < 12; ++i)
        addPreset ("Cat" + juce::String (i % 4) + "/P" + juce::String (i) + ".molt");

    auto& model = makeManager();
    // The scanner thread runs alongside the two rescan threads started below.
    scanner.startThread();

    // Two rescanning threads, the scanner and this thread's change handler all add and
    // erase at once; a lock-order fault shows as a hang.
    std::atomic<bool> stop{false};
    const auto rescanLoop = [&]
    {
        while (!stop)
            model.rescan();
    };
    std::thread a (rescanLoop), b (rescanLoop);

    for (int round = 0; round < 500; ++round)
    {
        // Whole batches vanish and return, so several erasing passes overlap.
        for (int i = 0; i < 12; ++i)
        {
            const auto file = root().getChildFile ("Cat" + juce::String (i % 4) + "/P" +
                                                   juce::String (i) + ".molt");
            // Even rounds delete all twelve files and odd rounds rewrite them; the last round,
            // 499, is odd, so every file is back on disk at the end.
            if (round % 2 == 0)
                file.deleteFile();
            else
                writeFile (file, "x");
        }

        model.setCurrentPreset (root().getChildFile ("Cat0/P0.molt"), "Cat0");
        model.getPresets ("All");
    }

    stop = true;
    a.join();
    b.join();
    // A timeout of -1 waits for the scanner thread without limit.
    scanner.stopThread (-1);

    // A final rescan after every thread has stopped, so the index can be compared with the disk as
    // it now is.
    model.rescan();
    int onDisk = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (root(), true, "*.molt"))
        onDisk += entry.getFile().existsAsFile() ? 1 : 0;

    EXPECT_EQ (model.getPresets ("All").size(), onDisk);
}

namespace
{
// Renders the whole index as "Category: name@folder/file …" joined by " | ". The path is taken
// from the grandparent folder, so a file at the root shows as "presets/Soft.molt", and an empty
// category leaves two spaces after its colon.
juce::String indexText (const PresetManager& model)
{
    juce::StringArray parts;

    for (const auto& category : model.getCategories())
    {
        juce::StringArray names;
        for (const auto& preset : model.getPresets (category))
            names.add (preset.name.toString() + "@" +
                       preset.file.getRelativePathFrom (
                           preset.file.getParentDirectory().getParentDirectory()));

        parts.add (category + ": " + names.joinIntoString (" "));
    }

    return parts.joinIntoString (" | ");
}
} // namespace

TEST_F (PresetModel, OneRescanFindsEveryChangeInALibraryLeftAlone)
{
    const struct
    {
        const char* label;
        std::function<void (const juce::File& root)> change;
        const char* expected; // name@folder/file, by category
    } cases[] = {
        {"nothing", [] (const juce::File&) {},
         "User: Mine@User/Mine.molt | Bass: Deep@Deeper/Deep.molt Low@Bass/Low.molt | "
         "Keys: Soft@Keys/Soft.molt"},
        {"a file added",
         [] (const juce::File& root) { writeFile (root.getChildFile ("User/New.molt"), "x"); },
         "User: Mine@User/Mine.molt New@User/New.molt | Bass: Deep@Deeper/Deep.molt "
         "Low@Bass/Low.molt | Keys: Soft@Keys/Soft.molt"},
        {"a file removed",
         [] (const juce::File& root) { root.getChildFile ("User/Mine.molt").deleteFile(); },
         "User:  | Bass: Deep@Deeper/Deep.molt Low@Bass/Low.molt | Keys: Soft@Keys/Soft.molt"},
        {"a file renamed",
         [] (const juce::File& root) {
             root.getChildFile ("Keys/Soft.molt")
                 .moveFileTo (root.getChildFile ("Keys/Gentle.molt"));
         },
         "User: Mine@User/Mine.molt | Bass: Deep@Deeper/Deep.molt Low@Bass/Low.molt | "
         "Keys: Gentle@Keys/Gentle.molt"},
        {"a file moved to another category",
         [] (const juce::File& root)
         { root.getChildFile ("Keys/Soft.molt").moveFileTo (root.getChildFile ("Soft.molt")); },
         "User: Mine@User/Mine.molt Soft@presets/Soft.molt | Bass: Deep@Deeper/Deep.molt "
         "Low@Bass/Low.molt"},
        {"a category folder added",
         [] (const juce::File& root) { writeFile (root.getChildFile ("Lead/Saw.molt"), "x"); },
         "User: Mine@User/Mine.molt | Bass: Deep@Deeper/Deep.molt Low@Bass/Low.molt | "
         "Keys: Soft@Keys/Soft.molt | Lead: Saw@Lead/Saw.molt"},
        {"a category folder removed",
         [] (const juce::File& root) { root.getChildFile ("Keys").deleteRecursively(); },
         "User: Mine@User/Mine.molt | Bass: Deep@Deeper/Deep.molt Low@Bass/Low.molt"},
        {"a file in a sub-folder removed",
         [] (const juce::File& root)
         { root.getChildFile ("Bass/Sub/Deeper/Deep.molt").deleteFile(); },
         "User: Mine@User/Mine.molt | Bass: Low@Bass/Low.molt | Keys: Soft@Keys/Soft.molt"},
        {"a file added in a sub-folder",
         [] (const juce::File& root)
         { writeFile (root.getChildFile ("Bass/Sub/Deeper/Dark.molt"), "x"); },
         "User: Mine@User/Mine.molt | Bass: Dark@Deeper/Dark.molt Deep@Deeper/Deep.molt "
         "Low@Bass/Low.molt | Keys: Soft@Keys/Soft.molt"},
        {"a sub-folder renamed",
         [] (const juce::File& root) {
             root.getChildFile ("Bass/Sub/Deeper")
                 .moveFileTo (root.getChildFile ("Bass/Sub/Other"));
         },
         "User: Mine@User/Mine.molt | Bass: Deep@Other/Deep.molt Low@Bass/Low.molt | "
         "Keys: Soft@Keys/Soft.molt"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Destroys the previous model before wiping the root, so each case starts from a fresh
        // library and a fresh model.
        manager.reset();
        root().deleteRecursively();
        addPreset ("User/Mine.molt");
        addPreset ("Bass/Low.molt");
        addPreset ("Bass/Sub/Deeper/Deep.molt");
        addPreset ("Keys/Soft.molt");
        ageFolders (root());

        auto& model = makeManager();
        // A settling rescan and job run, so the listener attached next sees only the change made
        // by this case.
        model.rescan();
        runPostedJobs();
        RecordingListener listener;
        model.addListener (&listener);
        const auto before = indexText (model);

        c.change (root());
        model.rescan();
        runPostedJobs();

        EXPECT_EQ (indexText (model), c.expected);
        // Exactly one list change when the index text changed, and none when it stayed the same.
        EXPECT_EQ (listener.listChanges, before == c.expected ? 0 : 1);
        model.removeListener (&listener);
    }
}

TEST_F (PresetModel, AChangeWithinTheClockTickOfTheLastScanIsFound)
{
    addPreset ("User/A.molt");
    ageFolders (root());

    // A coarse clock gives the folder the same time before and after the change.
    const auto user = root().getChildFile ("User");
    const auto tick = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);
    // Setting the same time before and after the change means the folder's timestamp cannot reveal
    // it.
    user.setLastModificationTime (tick);

    auto& model = makeManager();
    model.rescan();

    addPreset ("User/B.molt");
    user.setLastModificationTime (tick);
    model.rescan();

    // The second rescan must still find B even though the folder's time is unchanged.
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"A", "B"}));
}

TEST_F (PresetModel, ARescanListsAgainOnlyTheFoldersThatChanged)
{
    // The i % 4 and i % 2 pattern pairs Cat0 and Cat2 with Sub0, and Cat1 and Cat3 with Sub1. That
    // gives four sub-folders of ten files each.
    for (int i = 0; i < 40; ++i)
        addPreset ("Cat" + juce::String (i % 4) + "/Sub" + juce::String (i % 2) + "/P" +
                   juce::String (i) + ".molt");
    ageFolders (root());

    PresetFolderListing listing (root(), "*.molt");
    ASSERT_TRUE (listing.refresh());
    EXPECT_EQ (listing.getFoldersReadByLastRefresh(), 9); // the root, 4 categories, 4 below
    EXPECT_EQ (listing.getFiles().size(), 40u);

    // With nothing changed, refresh returns false and reads no folder.
    EXPECT_FALSE (listing.refresh());
    EXPECT_EQ (listing.getFoldersReadByLastRefresh(), 0);

    addPreset ("Cat2/Sub0/New.molt");
    EXPECT_TRUE (listing.refresh());
    // Only Cat2/Sub0 changed, so it is the one folder read again.
    EXPECT_EQ (listing.getFoldersReadByLastRefresh(), 1);
    EXPECT_EQ (listing.getFiles().size(), 41u);
}

TEST_F (PresetModel, StepsPassOverAPresetThatVanished)
{
    const auto first = addPreset ("User/A.molt");
    const auto vanishing = addPreset ("User/B.molt");
    const auto third = addPreset ("User/C.molt");
    ageFolders (root());

    auto& model = makeManager();
    model.loadPreset (PresetRecord (first, "User"));

    vanishing.deleteFile();
    model.rescan();
    // Stepping forward from A skips the deleted B and lands on C.
    model.loadAdjacentPreset (true);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (third, "User"));

    model.loadAdjacentPreset (false);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (first, "User"));
    // Three loads: the initial one and two steps; the vanished file is never loaded.
    EXPECT_EQ (processor.presetLoads, 3);
}
