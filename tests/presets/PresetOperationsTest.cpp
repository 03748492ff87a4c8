/*
 * Tests the preset manager's save, load and step operations against a real preset folder on disk.
 * Each test builds a manager over the fixture's processor with makeManager. It then drives
 * savePreset, loadPreset, loadAdjacentPreset or the save-dialog path. Afterwards it checks the
 * bytes on disk, the current record, listener notifications and the failure handlers. The helpers
 * below read a saved state back as XML, count a folder's entries and make a file or folder refuse
 * writes. Saves chosen through the dialog finish in posted jobs, so those tests call runPostedJobs
 * before they check anything.
 */
#include "PresetTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A missing or empty file leaves the block empty, and getXmlFromBinary then returns null. Bytes
// that are not in the processor's binary-XML format also give null.
std::unique_ptr<juce::XmlElement> stateIn (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}

// Scans the PARAM children that the value tree state writes, one per parameter. When no id matches
// it returns an empty string, which getFloatValue reads as 0.
juce::String parameterValueIn (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return {};
}

// Hidden entries count too, so a left-over helper file shows.
int filesIn (const juce::File& folder)
{
    // Counts only direct children, both files and folders.
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

/** Makes a file or folder refuse writes while it lives, for any user: where permissions do
    not bind (as for root), through the file system's immutable flag. */
class Unwritable
{
public:
    // Ordinary permissions are tried first. The immutable flag is set only when writes still get
    // through, as they do for root.
    explicit Unwritable (const juce::File& fileToLock)
        : file (fileToLock)
    {
        file.setReadOnly (true);
        if (!refusesWrites())
            setImmutable (true);
    }

    // The immutable flag is cleared before the read-only bit, because an immutable file refuses
    // even a permission change.
    ~Unwritable()
    {
        setImmutable (false);
        file.setReadOnly (false);
    }

    // A folder is probed by creating a child file and removing it again. A file is opened for
    // appending without truncation, so its content is never touched.
    bool refusesWrites() const
    {
        if (file.isDirectory())
        {
            const auto probe = file.getChildFile ("probe");
            if (!probe.create().wasOk())
                return true;

            probe.deleteFile();
            return false;
        }

        const auto handle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND);
        if (handle < 0)
            return true;

        ::close (handle);
        return false;
    }

private:
    // Opens read-only so that folders and already immutable files can be opened too. If the open
    // or either ioctl fails, nothing happens, and refusesWrites is what then tells whether the
    // lock took hold.
    void setImmutable (bool immutable) const
    {
        const auto handle = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        if (handle < 0)
            return;

        int flags = 0;
        if (::ioctl (handle, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl (handle, FS_IOC_SETFLAGS, &flags);
        }

        ::close (handle);
    }

    const juce::File file;
};
} // namespace

using PresetOperations = PresetFolderTest;

TEST_F (PresetOperations, SavedPresetLoadsBack)
{
    // A preset of the same name elsewhere must not be taken for the one being saved.
    const auto namesake = addPreset ("Zebra/Warm.molt");
    auto& model = makeManager();
    processor.setValue ("gainId", 12.0f);
    // The panel is marked open so the test can see that the saved bytes store it closed while the
    // live state keeps it open.
    processor.state.state.setProperty ("adv_panel", true, nullptr);

    RecordingListener listener;
    model.addListener (&listener);
    // Cleared so that only notifications caused by the save are checked below.
    listener.currentChanges.clear();

    const auto file = root().getChildFile ("User/Warm.molt");
    model.savePreset (file);

    const PresetRecord saved (file, "User");
    EXPECT_EQ (model.getCurrentPreset(), saved);
    ASSERT_FALSE (listener.currentChanges.empty());
    for (const auto& change : listener.currentChanges)
        EXPECT_EQ (change, saved);
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"Warm"}));
    EXPECT_FALSE (model.isSaving());
    EXPECT_TRUE ((bool) processor.state.state["adv_panel"]);
    // Exactly one entry in the folder means no helper file was left beside the preset.
    EXPECT_EQ (filesIn (file.getParentDirectory()), 1);

    const auto state = stateIn (file);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "OXAL_2");
    // The fallback is true, so a missing attribute fails this check.
    EXPECT_FALSE (state->getBoolAttribute ("adv_panel", true));
    EXPECT_EQ (parameterValueIn (*state, "gainId").getFloatValue(), 12.0f);
    const auto* current = state->getChildByName ("Curr_Preset");
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getStringAttribute ("Curr_File"), file.getFullPathName());
    EXPECT_EQ (current->getStringAttribute ("Curr_Cat"), "User");

    // The gain is moved away from 12 so that loading the saved preset must restore it.
    processor.setValue ("gainId", 80.0f);
    model.loadPreset (PresetRecord (namesake, "Zebra"));
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (namesake, "Zebra"));

    model.loadPreset (saved);
    EXPECT_EQ (processor.getValue ("gainId"), 12.0f);
    EXPECT_EQ (model.getCurrentPreset(), saved);
    // The namesake load and the saved-preset load each call applyPresetData once, and the save
    // calls it not at all, so the count is 2.
    EXPECT_EQ (processor.presetLoads, 2);
}

// The copy carries a Curr_Preset entry naming Original.molt, yet the file that was loaded is what
// must be reported.
TEST_F (PresetOperations, LoadedFileBecomesCurrentNotTheOneNamedInside)
{
    auto& model = makeManager();
    const auto original = root().getChildFile ("User/Original.molt");
    model.savePreset (original);
    const auto copy = root().getChildFile ("Zebra/Copy.molt");
    copy.getParentDirectory().createDirectory();
    ASSERT_TRUE (original.copyFileTo (copy));
    // Rescanned so that the copy is indexed before it is loaded.
    model.rescan();

    RecordingListener listener;
    model.addListener (&listener);
    listener.currentChanges.clear();

    model.loadPreset (PresetRecord (copy, "Zebra"));

    ASSERT_FALSE (listener.currentChanges.empty());
    for (const auto& change : listener.currentChanges)
        EXPECT_EQ (change, PresetRecord (copy, "Zebra"));
}

TEST_F (PresetOperations, SavingOverAPresetReplacesIt)
{
    // The old content is not a state at all, and the save must replace it entirely.
    const auto file = addPreset ("User/Old.molt", "old bytes");
    auto& model = makeManager();

    model.savePreset (file);

    const auto state = stateIn (file);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "OXAL_2");
    EXPECT_EQ (filesIn (file.getParentDirectory()), 1);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (file, "User"));
}

// 255 bytes is the usual file name limit on Linux file systems, so the longer name sits right at
// the edge.
TEST_F (PresetOperations, NamesAsLongAsTheFileSystemTakesSave)
{
    auto& model = makeManager();
    int failures = 0;
    model.setSaveFailureHandler ([&failures] (const juce::File&) { ++failures; });

    // 250 and 255 bytes with the extension, the second in two-byte characters.
    for (const auto& name :
         {juce::String::repeatedString ("n", 245),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xbc"), 125)})
    {
        const auto file = root().getChildFile ("User/" + name + ".molt");
        // The second pass saves over an existing file with a name of full length.
        for (const auto* step : {"new", "over the old one"})
        {
            SCOPED_TRACE (juce::String (file.getFileName().getNumBytesAsUTF8()) + " bytes, " +
                          step);
            processor.setValue ("gainId", 17.0f);
            model.savePreset (file);

            const auto state = stateIn (file);
            ASSERT_NE (state, nullptr);
            EXPECT_EQ (parameterValueIn (*state, "gainId").getFloatValue(), 17.0f);
            EXPECT_EQ (model.getCurrentPreset(), PresetRecord (file, "User"));
            EXPECT_TRUE (namesIn ("User").contains (name));
            EXPECT_EQ (failures, 0);
        }
        // After the preset is deleted the folder must be empty, so no helper file was left by
        // either save.
        EXPECT_TRUE (file.deleteFile());
        EXPECT_EQ (filesIn (file.getParentDirectory()), 0);
    }
}

TEST_F (PresetOperations, FailedSaveKeepsTheCurrentPresetAndTellsTheUser)
{
    const auto other = addPreset ("User/Other.molt");
    const auto inLockedFolder = addPreset ("Locked/Kept.molt", "old bytes");
    const auto lockedFile = addPreset ("User/Locked.molt", "old bytes");
    const auto folder = root().getChildFile ("User/Folder.molt");
    folder.createDirectory();

    // toLock is the file or folder made unwritable for the case, and an empty File means nothing
    // is locked.
    const struct
    {
        const char* label;
        juce::File file;
        juce::File toLock;
    } cases[] = {
        {"over a preset in a folder that refuses writes", inLockedFolder,
         inLockedFolder.getParentDirectory()},
        {"over a preset that refuses writes", lockedFile, lockedFile},
        // Only preset folders are made again when gone.
        {"a new preset in a missing folder elsewhere",
         temp.get().getChildFile ("Nowhere/New.molt"),
         {}},
        {"onto a folder", folder, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case gets a fresh manager with Other.molt current, so a failed save must leave that
        // preset in place.
        auto& model = makeManager();
        std::vector<juce::File> reported;
        model.setSaveFailureHandler ([&reported] (const juce::File& file)
                                     { reported.push_back (file); });
        model.loadPreset (PresetRecord (other, "User"));
        RecordingListener listener;
        model.addListener (&listener);

        // The lock lives until the end of the iteration, so its destructor restores writes before
        // the next case and before the temporary folder is removed.
        std::optional<Unwritable> lock;
        if (c.toLock != juce::File())
        {
            lock.emplace (c.toLock);
            if (!lock->refusesWrites())
                GTEST_SKIP() << "no way here to make a file refuse writes";
        }

        // Snapshots of the folder and the file, to show that the failed save changed neither.
        const auto folderBefore = filesIn (c.file.getParentDirectory());
        const auto contentBefore = c.file.existsAsFile() ? c.file.loadFileAsString() : "";

        model.savePreset (c.file);

        // The handler must be told exactly once, and about the target file.
        EXPECT_EQ (reported, std::vector<juce::File> ({c.file}));
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (other, "User"));
        EXPECT_EQ (listener.currentChanges.back(), PresetRecord (other, "User"));
        // The processor's state must still name Other.molt as the current preset.
        const auto child = processor.state.state.getChildWithName ("Curr_Preset");
        EXPECT_EQ (child["Curr_File"].toString(), other.getFullPathName());
        EXPECT_EQ (child["Curr_Cat"].toString(), "User");
        EXPECT_EQ (filesIn (c.file.getParentDirectory()), folderBefore);
        EXPECT_EQ (c.file.existsAsFile() ? c.file.loadFileAsString() : "", contentBefore);
        // A failed save into a missing folder must not add that folder as a category.
        EXPECT_FALSE (model.getCategories().contains ("Nowhere"));

        model.removeListener (&listener);
    }
}

TEST_F (PresetOperations, ASaveThatTheDiskTakesOnlyPartOfKeepsTheOldPresetAndTellsTheUser)
{
    const auto other = addPreset ("User/Other.molt");
    const auto target = addPreset ("User/Target.molt", "old bytes");
    auto& model = makeManager();
    model.loadPreset (PresetRecord (other, "User"));
    const auto folderBefore = filesIn (target.getParentDirectory());

    // A full disk may take the first bytes of a write without an error; the file size
    // limit does the same, in a child process so that this one keeps writing.
    const auto child = ::fork();
    // fork returns 0 in the child, the child's id in the parent and a negative value on failure.
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        // Soft limit of 32 bytes, hard limit unlimited.
        const rlimit limit{32, RLIM_INFINITY};
        ::setrlimit (RLIMIT_FSIZE, &limit);

        bool reported = false;
        model.setSaveFailureHandler ([&reported] (const juce::File&) { reported = true; });
        // The exit code packs two results as bits: 1 when the failure was reported and 2 when the
        // current preset stayed. Both give 3.
        model.savePreset (target);
        ::_exit ((reported ? 1 : 0) |
                 (model.getCurrentPreset() == PresetRecord (other, "User") ? 2 : 0));
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    // A child killed by a signal fails here rather than being read as an exit code.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 3) << "1: the user was told, 2: the current preset stayed";
    // The partial write must not have reached the target or left a helper file beside it.
    EXPECT_EQ (target.loadFileAsString(), "old bytes");
    EXPECT_EQ (filesIn (target.getParentDirectory()), folderBefore);
}

TEST_F (PresetOperations, ANameWithoutTheExtensionGetsIt)
{
    auto& model = makeManager();

    // "Warm" becomes Warm.molt, and "Warm.v2" becomes Warm.v2.molt because .v2 is not the preset
    // extension. "Cold.molt" is kept as typed.
    for (const char* typed : {"User/Warm", "User/Warm.v2", "User/Cold.molt"})
    {
        SCOPED_TRACE (typed);
        const auto chosen = root().getChildFile (typed);
        const auto file = chosen.hasFileExtension (".molt")
                              ? chosen
                              : chosen.getSiblingFile (chosen.getFileName() + ".molt");

        model.savePreset (chosen);

        EXPECT_TRUE (file.existsAsFile());
        // The folder must hold no entries other than the indexed presets.
        EXPECT_EQ (filesIn (chosen.getParentDirectory()), (int) namesIn ("User").size());
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (file, "User"));
    }

    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"Cold", "Warm", "Warm.v2"}));

    // A new instance restoring a state that names one finds it.
    juce::MemoryBlock saved;
    ASSERT_TRUE (root().getChildFile ("User/Warm.molt").loadFileAsData (saved));
    auto& reloaded = makeManager();
    // The restored state carries the Curr_Preset entry written when Warm.molt was saved, and the
    // new manager must take it up.
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reloaded.getCurrentPreset(),
               PresetRecord (root().getChildFile ("User/Warm.molt"), "User"));
}

TEST_F (PresetOperations, NextAndPreviousWrapAcrossCategories)
{
    addPreset ("Factory Presets/F1.molt");
    addPreset ("Factory Presets/F2.molt");
    addPreset ("User/U1.molt");
    addPreset ("Zebra/Z1.molt");

    const struct
    {
        // Expected results: from Default, both directions go to the first preset, F1. Z1 next
        // wraps to F1 and F1 previous wraps to Z1. Categories follow the comparator's order:
        // Factory Presets, User, Zebra.
        const char* from; // empty: the Default record
        bool next;
        const char* expected;
    } cases[] = {
        {"", true, "Factory Presets/F1"},
        {"", false, "Factory Presets/F1"},
        {"Factory Presets/F1", true, "Factory Presets/F2"},
        {"Factory Presets/F2", true, "User/U1"},
        {"User/U1", false, "Factory Presets/F2"},
        {"Zebra/Z1", true, "Factory Presets/F1"},
        {"Factory Presets/F1", false, "Zebra/Z1"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " next" : " previous"));
        auto& model = makeManager();
        const juce::String from (c.from);

        // The category is the part of the path before the last slash, for example "Factory
        // Presets" for "Factory Presets/F1".
        if (from.isNotEmpty())
            model.setCurrentPreset (root().getChildFile (from + ".molt"),
                                    from.upToLastOccurrenceOf ("/", false, false));

        model.loadAdjacentPreset (c.next);

        const juce::String expected (c.expected);
        EXPECT_EQ (model.getCurrentPreset(),
                   PresetRecord (root().getChildFile (expected + ".molt"),
                                 expected.upToLastOccurrenceOf ("/", false, false)));
    }
}

TEST_F (PresetOperations, StepsFromAPresetThatIsNoLongerIndexed)
{
    const auto u1 = addPreset ("User/U1.molt");
    const auto z1 = addPreset ("Zebra/Z1.molt");
    addPreset ("Zebra/Z2.molt");
    addPreset ("Factory Presets/F1.molt");
    auto& model = makeManager();

    // Rescanned without running the posted jobs, so the vanished preset is still current.
    model.setCurrentPreset (z1, "Zebra");
    z1.deleteFile();
    model.rescan();
    // Previous from the vanished Z1 is expected to land on Z2, the one preset left in Zebra.
    model.loadAdjacentPreset (false);
    EXPECT_EQ (model.getCurrentPreset(),
               PresetRecord (root().getChildFile ("Zebra/Z2.molt"), "Zebra"));

    model.setCurrentPreset (u1, "User");
    u1.deleteFile();
    model.rescan();
    // With User emptied, previous from the vanished U1 is expected to reach F1 in Factory Presets,
    // the category before User.
    model.loadAdjacentPreset (false);
    EXPECT_EQ (model.getCurrentPreset(),
               PresetRecord (root().getChildFile ("Factory Presets/F1.molt"), "Factory Presets"));
}

TEST_F (PresetOperations, StepsWithOneOrNoPreset)
{
    auto& empty = makeManager();
    // With no presets at all, a step changes nothing and loads nothing.
    empty.loadAdjacentPreset (true);
    EXPECT_EQ (empty.getCurrentPreset(), PresetRecord::makeDefault());
    EXPECT_EQ (processor.presetLoads, 0);

    const auto only = addPreset ("User/Only.molt");
    auto& model = makeManager();

    // With a single preset, each step in either direction lands on it and loads it again, so three
    // steps give three loads.
    for (const bool next : {true, true, false})
    {
        model.loadAdjacentPreset (next);
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (only, "User"));
    }

    EXPECT_EQ (processor.presetLoads, 3);
}

TEST_F (PresetOperations, FilesThatCannotBeAppliedAreReportedAndNeverBecomeCurrent)
{
    // Three kinds of bad file are tried: zero bytes, a folder carrying the extension, and bytes
    // that are not a state.
    const auto empty = addPreset ("User/Empty.molt", "");
    ASSERT_TRUE (empty.existsAsFile());
    ASSERT_EQ (empty.getSize(), 0);
    const auto folder = root().getChildFile ("User/Folder.molt");
    folder.createDirectory();
    const auto foreign = addPreset ("User/Foreign.molt", "not a state of this plug-in");
    auto& model = makeManager();
    std::vector<juce::File> reported;
    model.setLoadFailureHandler ([&reported] (const juce::File& file)
                                 { reported.push_back (file); });
    processor.setValue ("gainId", 33.0f);

    for (const auto& file : {empty, folder, foreign})
    {
        SCOPED_TRACE (file.getFileName());
        reported.clear();
        EXPECT_FALSE (model.loadPreset (PresetRecord (file, "User")));
        EXPECT_EQ (reported, std::vector<juce::File> ({file}));
        // The current preset stays Default because no failed file becomes current.
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
    }

    // Only the foreign bytes reached the loader, which refused them.
    EXPECT_EQ (processor.presetLoads, 1);
    // The refused load left the parameter at the value set before the loop.
    EXPECT_EQ (processor.getValue ("gainId"), 33.0f);
}

TEST_F (PresetOperations, StepsPassAPresetThatCannotBeLoadedAfterTellingTheUser)
{
    const auto a = addPreset ("User/A.molt");
    const auto broken = addPreset ("User/B.molt", "not a state of this plug-in");
    const auto c = addPreset ("User/C.molt");
    auto& model = makeManager();
    std::vector<juce::File> reported;
    model.setLoadFailureHandler ([&reported] (const juce::File& file)
                                 { reported.push_back (file); });
    ASSERT_TRUE (model.loadPreset (PresetRecord (a, "User")));

    const struct
    {
        bool next;
        juce::File refused;
        juce::File current;
    } steps[] = {
        {true, broken, a},
        {true, {}, c},
        {false, broken, c},
        {false, {}, a},
    };

    for (const auto& step : steps)
    {
        reported.clear();
        model.loadAdjacentPreset (step.next);
        EXPECT_EQ (reported, step.refused == juce::File()
                                 ? std::vector<juce::File>()
                                 : std::vector<juce::File> ({step.refused}));
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (step.current, "User"));
    }
}

namespace
{
/** Stands in for the save dialog: keeps what the model opened it with, and chooses a file. */
struct SaveDialog
{
    // Records the suggested file, the flags and the callback instead of opening a window. The test
    // then calls choose to play the user's pick, or passes an empty File to cancel. The lambda
    // keeps a pointer to this object, so the object must stay alive while the manager can open the
    // dialog.
    explicit SaveDialog (PresetManager& model)
    {
        model.setSaveDialogLauncher (
            [this] (const juce::File& suggestedFile, int flags,
                    std::function<void (const juce::File&)> onChosen)
            {
                suggested = suggestedFile;
                openedWith = flags;
                choose = std::move (onChosen);
            });
    }

    juce::File suggested;
    int openedWith = 0;
    std::function<void (const juce::File&)> choose;
};

// The exact flags the manager must open its save dialog with.
constexpr int saveDialogFlags = juce::FileBrowserComponent::saveMode |
                                juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting;
} // namespace

TEST_F (PresetOperations, EachSaveDialogSuggestsAFreeNameAndWarnsBeforeReplacing)
{
    auto& model = makeManager();
    SaveDialog dialog (model);
    const auto user = root().getChildFile ("User");

    // Save, accept the suggestion, move a knob, and again.
    const struct
    {
        const char* suggestion;
        float gain;
    } saves[] = {{"New Preset.molt", 10.0f}, {"New Preset 2.molt", 20.0f}};

    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.suggestion);
        processor.setValue ("gainId", save.gain);
        // Reset so that the ASSERT below proves this save opened the dialog.
        dialog.choose = nullptr;
        model.savePreset ({});

        ASSERT_TRUE (dialog.choose);
        EXPECT_EQ (dialog.suggested.getFullPathName(),
                   user.getChildFile (save.suggestion).getFullPathName());
        EXPECT_FALSE (dialog.suggested.exists());
        EXPECT_EQ (dialog.openedWith, saveDialogFlags);

        dialog.choose (dialog.suggested);
        // The chosen file is saved in a posted job, so that job is run before checking.
        runPostedJobs();
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (dialog.suggested, "User"));
    }

    for (const auto& save : saves)
    {
        const auto state = stateIn (user.getChildFile (save.suggestion));
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (parameterValueIn (*state, "gainId").getFloatValue(), save.gain);
    }

    // A cancelled dialog saves nothing.
    model.savePreset ({});
    // An empty File plays a cancelled dialog, and the folder still holds just the two presets.
    dialog.choose ({});
    runPostedJobs();
    EXPECT_EQ (filesIn (user), 2);
}

TEST_F (PresetOperations, ATypedNameOfAnExistingPresetIsReplacedOnlyWhenTheUserSaysSo)
{
    const auto warm = addPreset ("User/Warm.molt", "old bytes");

    const struct
    {
        const char* typed;
        bool asked; // by the model; the dialog itself asks about the very file chosen
        bool answer;
        bool replaced;
    } cases[] = {
        {"User/Warm", true, false, false},
        {"User/Warm", true, true, true},
        {"User/Warm.molt", false, false, true},
        {"User/Fresh", false, false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed) + (c.answer ? ", answered yes" : ""));
        // Each case starts from the old bytes and no Fresh.molt.
        writeFile (warm, "old bytes");
        root().getChildFile ("User/Fresh.molt").deleteFile();
        auto& model = makeManager();
        SaveDialog dialog (model);
        std::vector<juce::File> questions;
        model.setReplaceQuestion (
            [&questions, &c] (const juce::File& file, std::function<void (bool)> answer)
            {
                questions.push_back (file);
                answer (c.answer);
            });

        model.savePreset ({});
        ASSERT_TRUE (dialog.choose);
        dialog.choose (root().getChildFile (c.typed));
        runPostedJobs();

        EXPECT_EQ (questions, c.asked ? std::vector<juce::File>{warm} : std::vector<juce::File>{});
        EXPECT_EQ (warm.loadFileAsString() != "old bytes", c.replaced);
        EXPECT_EQ (model.getCurrentPreset() == PresetRecord (warm, "User"), c.replaced);
    }

    // Fresh.molt comes from the last case and is never removed afterwards.
    EXPECT_TRUE (root().getChildFile ("User/Fresh.molt").existsAsFile());
}

TEST_F (PresetOperations, SavingOverALinkedPresetWritesThroughTheLink)
{
    const auto synced = temp.get().getChildFile ("Synced/Linked.molt");
    const auto middle = temp.get().getChildFile ("Middle/Linked.molt");
    const auto link = root().getChildFile ("User/Linked.molt");

    const struct
    {
        const char* label;
        juce::String linkTarget; // as stored in the link
        bool throughAnotherLink;
    } cases[] = {
        {"a link", synced.getFullPathName(), false},
        {"a relative link", "../../Synced/Linked.molt", false},
        {"a link to a link", middle.getFullPathName(), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts with the old bytes at the target and no links.
        writeFile (synced, "old bytes");
        middle.getParentDirectory().deleteRecursively();
        link.deleteFile();
        link.getParentDirectory().createDirectory();
        if (c.throughAnotherLink)
        {
            middle.getParentDirectory().createDirectory();
            // Makes Middle/Linked.molt a link pointing at the synced file.
            ASSERT_TRUE (synced.createSymbolicLink (middle, true));
        }
        // symlink stores the target text exactly as given, so it can be compared with
        // getNativeLinkedTarget below. A relative target resolves from the folder that holds the
        // link.
        ASSERT_EQ (::symlink (c.linkTarget.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        auto& model = makeManager();
        bool failed = false;
        model.setSaveFailureHandler ([&failed] (const juce::File&) { failed = true; });
        processor.setValue ("gainId", 42.0f);
        model.savePreset (link);

        EXPECT_FALSE (failed);
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (link, "User"));
        // The link must still be a link, so the save wrote through it and did not swap it for a
        // regular file.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (link.getNativeLinkedTarget(), c.linkTarget);
        if (c.throughAnotherLink)
        {
            EXPECT_TRUE (middle.isSymbolicLink());
        }

        const auto state = stateIn (synced);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (parameterValueIn (*state, "gainId").getFloatValue(), 42.0f);
        // No helper file is left in either folder.
        EXPECT_EQ (filesIn (synced.getParentDirectory()), 1);
        EXPECT_EQ (filesIn (link.getParentDirectory()), 1);
    }
}

TEST_F (PresetOperations, ASaveMakesTheRemovedPresetFolderAgain)
{
    auto& model = makeManager();
    SaveDialog dialog (model);
    std::vector<juce::File> failures;
    model.setSaveFailureHandler ([&failures] (const juce::File& file)
                                 { failures.push_back (file); });

    // The dialog cannot make a folder, so the one it opens in must be there.
    root().deleteRecursively();
    processor.setValue ("gainId", 21.0f);
    model.savePreset ({});
    ASSERT_TRUE (dialog.choose);
    // The manager must have made the preset folder again before opening the dialog.
    EXPECT_TRUE (dialog.suggested.getParentDirectory().isDirectory());
    dialog.choose (dialog.suggested);
    runPostedJobs();

    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (dialog.suggested, "User"));
    const auto viaDialog = stateIn (dialog.suggested);
    ASSERT_NE (viaDialog, nullptr);
    EXPECT_EQ (parameterValueIn (*viaDialog, "gainId").getFloatValue(), 21.0f);

    // A save straight to a file of a category that went with the folder.
    root().deleteRecursively();
    // Only the first folder under the root names the category, so Bass/Deep/Low.molt belongs to
    // "Bass".
    const auto inCategory = root().getChildFile ("Bass/Deep/Low.molt");
    processor.setValue ("gainId", 22.0f);
    model.savePreset (inCategory);

    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (inCategory, "Bass"));
    EXPECT_EQ (namesIn ("Bass"), juce::StringArray ({"Low"}));
    const auto direct = stateIn (inCategory);
    ASSERT_NE (direct, nullptr);
    EXPECT_EQ (parameterValueIn (*direct, "gainId").getFloatValue(), 22.0f);
    EXPECT_EQ (failures, std::vector<juce::File>());
}
