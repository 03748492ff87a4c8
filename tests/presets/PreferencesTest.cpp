/*
 * Checks the Preferences store, which loads a settings file into a ValueTree rooted at
 * "preferences" and writes the file again after each change to that tree. The helpers build
 * expected bytes: savedState gives a sample plugin state, rootWith puts it under the root, and
 * streamOf serialises a tree so that file contents can be compared byte for byte. Tests that need
 * other permissions or a file-size limit run the store in a forked child through inChildProcess,
 * which drops root to the nobody user first when the suite runs as root. A file that cannot be
 * read is expected beside the settings file under a numbered "settings.pref.unreadable-N" name.
 */
#include "Preferences.h"
#include "PresetTestSupport.h"
#include "StoredTreeLimits.h"

#include <csignal>
#include <functional>
#include <grp.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The block starts empty, so a file that cannot be loaded compares as no bytes at all.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Unlike File::replaceWithData, keeps an empty file rather than deleting it.
void writeBytes (const juce::File& file, const juce::MemoryBlock& content)
{
    // FileOutputStream writes at the end of a file that already exists, so the old file is deleted
    // first to make the new content replace it rather than follow it.
    file.deleteFile();
    juce::FileOutputStream output (file);
    output.write (content.getData(), content.getSize());
}

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream output;
    tree.writeToStream (output);
    return output.getMemoryBlock();
}

// Each int is cast to char and appended in order, so values up to 0xff give those byte patterns;
// for example, {0, 0} gives two zero bytes.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto value : values)
    {
        const auto byte = (char) value;
        block.append (&byte, 1);
    }
    return block;
}

// The left block is taken by value, so concatenating never changes the caller's block.
juce::MemoryBlock operator+ (juce::MemoryBlock a, const juce::MemoryBlock& b)
{
    a.append (b.getData(), b.getSize());
    return a;
}

// With withZero the terminating zero is included, as in the name fields of a ValueTree stream;
// textBytes ("p") gives two bytes, and textBytes ("p", false) gives one.
juce::MemoryBlock textBytes (const char* text, bool withZero = true)
{
    return juce::MemoryBlock (text, std::strlen (text) + (withZero ? 1 : 0));
}

// Holds a double, a bool, an int, two PARAM children and a Curr_Preset child, so a round trip can
// be checked for value types and child order.
juce::ValueTree savedState()
{
    juce::ValueTree state ("OXAL_2");
    state.setProperty ("scale_fac_id", 0.9300000071525574, nullptr);
    state.setProperty ("adv_panel", true, nullptr);
    state.setProperty ("count", 7, nullptr);

    for (auto id : {"gainId", "mixId"})
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", id, nullptr);
        parameter.setProperty ("value", 42.5, nullptr);
        state.appendChild (parameter, nullptr);
    }

    juce::ValueTree current ("Curr_Preset");
    current.setProperty ("Curr_File", "/presets/User/Warm.molt", nullptr);
    current.setProperty ("Curr_Cat", "User", nullptr);
    state.appendChild (current, nullptr);
    return state;
}

// A copy is appended, so the same tree can be wrapped again and again without being moved out of
// another parent.
juce::ValueTree rootWith (const juce::ValueTree& child)
{
    juce::ValueTree root ("preferences");
    root.appendChild (child.createCopy(), nullptr);
    return root;
}

// Numbering starts at 1 for the first file set aside and goes up by one for each later one.
juce::File setAside (const juce::File& settings, int number)
{
    return settings.getSiblingFile ("settings.pref.unreadable-" + juce::String (number));
}

/** Runs the function in a child process and gives its result, or -1 when it did not end
    normally; there it may give up root's rights or limit file sizes. */
int inChildProcess (const std::function<int()>& function)
{
    // The child exits with the function's result, so only its low eight bits reach the parent;
    // _exit skips the atexit handlers and static destructors of the copied test process.
    const auto child = ::fork();
    if (child == 0)
        ::_exit (function());

    int status = 0;
    ::waitpid (child, &status, 0);
    // A child killed by a signal did not exit, so its status is read as -1 rather than as an exit
    // code.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// File permissions do not bind root; where the tests run as root, the file's owner is nobody.
constexpr uid_t nobody = 65534;

// Only when running as root: the owner becomes nobody, so that the child, after dropping to
// nobody, is the owner and the mode bits alone decide access.
void giveToOrdinaryUser (const juce::File& file)
{
    if (::geteuid() == 0) [[maybe_unused]]
        const auto result = ::chown (file.getFullPathName().toRawUTF8(), nobody, nobody);
}

// Groups and gid are dropped before uid, because after setuid the process may no longer change
// them; exit code 100 keeps a failed drop apart from the 0, 1 and 2 that the tests return.
void becomeOrdinaryUser()
{
    if (::geteuid() == 0 &&
        (::setgroups (0, nullptr) != 0 || ::setgid (nobody) != 0 || ::setuid (nobody) != 0))
        ::_exit (100);
}

void setMode (const juce::File& file, mode_t mode)
{
    ::chmod (file.getFullPathName().toRawUTF8(), mode);
}
} // namespace

// A path whose folders do not exist yet must be created along with an empty root written at once.
TEST (Preferences, FirstRunCreatesTheFoldersAndTheEmptyRoot)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("MOLT Audio/settings/OXAL-2/settings.pref");

    Preferences preferences (settings);

    ASSERT_TRUE (settings.existsAsFile());
    // The empty root is the eleven bytes of its name, their terminating zero and two zero bytes:
    // 14 in all.
    EXPECT_EQ (bytesOf (settings), textBytes ("preferences") + bytes ({0, 0}));
    EXPECT_EQ (bytesOf (settings).getSize(), 14u);
    EXPECT_TRUE (preferences.tree.hasType ("preferences"));
    EXPECT_EQ (preferences.tree.getNumChildren(), 0);

    // No save call follows; appending the child alone is expected to rewrite the file.
    preferences.tree.appendChild (savedState(), nullptr);

    EXPECT_EQ (bytesOf (settings), streamOf (rootWith (savedState())));
}

// Each damaged file must load as an empty root, be kept byte for byte under the first set-aside
// name, and be replaced by an empty root before any change.
TEST (Preferences, AnUnreadableFileIsSetAsideBeforeANewOneIsWritten)
{
    const auto valid = streamOf (rootWith (savedState()));
    const auto emptyRoot = streamOf (juce::ValueTree ("preferences"));

    // Both trees go exactly one past their storedtree limit, so these cases check the boundary and
    // not a count far beyond it.
    juce::ValueTree crowded ("preferences");
    for (int i = 0; i <= storedtree::maxPropertiesPerTree; ++i)
        crowded.setProperty ("p" + juce::String (i), i, nullptr);
    juce::ValueTree populous ("preferences");
    for (int i = 0; i <= storedtree::maxChildrenPerTree; ++i)
        populous.appendChild (juce::ValueTree ("c"), nullptr);

    const struct
    {
        const char* label;
        juce::MemoryBlock content;
    } cases[] = {
        {"root type in other case", streamOf (juce::ValueTree ("Preferences"))},
        {"other root type", streamOf (juce::ValueTree ("settings"))},
        {"plain text", textBytes ("not a settings file", false)},
        {"truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2)},
        // Counts far beyond the file's size must not make the reader reserve memory for them.
        {"huge child count", textBytes ("preferences") + bytes ({0, 4, 0xff, 0xff, 0xff, 0x7f})},
        {"huge binary value", textBytes ("preferences") + bytes ({1}) + textBytes ("p") +
                                  bytes ({4, 0xff, 0xff, 0xff, 0x7f, 8})},
        {"negative property count", textBytes ("preferences") + bytes ({0x81, 5, 0})},
        // Overlong UTF-8 in a name or a text value makes the framework's strings overrun.
        {"overlong name", textBytes ("preferences") + bytes ({0, 1, 1, 0xe0, 0x9e, 0x9b, 0, 0, 0})},
        {"overlong text value", textBytes ("preferences") + bytes ({1, 1}) + textBytes ("p") +
                                    bytes ({1, 5, 5, 0xe0, 0x9e, 0x9b, 0, 0})},
        // The framework's reader takes time with the square of a tree's properties.
        {"too many properties", streamOf (crowded)},
        {"too many children", streamOf (populous)},
        {"too many bytes", valid + juce::MemoryBlock (storedtree::maxBytes, true)},
    };

    // Each case gets its own folder, so set-aside numbering starts again from 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const TempFolder temp;
        const auto settings = temp.get().getChildFile ("settings.pref");
        writeBytes (settings, c.content);

        {
            Preferences preferences (settings);

            EXPECT_TRUE (preferences.tree.hasType ("preferences"));
            EXPECT_EQ (preferences.tree.getNumChildren(), 0);
            EXPECT_EQ (preferences.tree.getNumProperties(), 0);
            EXPECT_FALSE (preferences.getChildWithName ("OXAL_2").isValid());
            EXPECT_EQ (bytesOf (setAside (settings, 1)), c.content);
            // The empty root is written during loading, before any change, so the next load finds
            // a readable file.
            EXPECT_EQ (bytesOf (settings), emptyRoot);

            preferences.tree.appendChild (savedState(), nullptr);
            // The first change writes the whole state over the empty root, leaving the set-aside
            // copy alone.
            EXPECT_EQ (bytesOf (settings), valid);
        }

        // A second bad file goes beside the first, which stays as it was.
        writeBytes (settings, textBytes ("bad again"));
        // The damaged file is set aside under the first unused number, 2, and the file under 1 is
        // not touched.
        const Preferences next (settings);
        EXPECT_EQ (bytesOf (setAside (settings, 1)), c.content);
        EXPECT_EQ (bytesOf (setAside (settings, 2)), textBytes ("bad again"));
        EXPECT_EQ (bytesOf (settings), emptyRoot);
    }

    // An empty file holds nothing to keep: the first change replaces it.
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");
    // An empty file is written, which must load as an empty root with no copy made: the folder
    // still holds one file.
    writeBytes (settings, {});
    Preferences preferences (settings);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles), 1);
    preferences.tree.appendChild (savedState(), nullptr);
    EXPECT_EQ (bytesOf (settings), valid);
}

// A UTF-8 byte order mark in front of a valid stream must be skipped, the tree read in full and
// nothing set aside.
TEST (Preferences, AByteOrderMarkInFrontIsRead)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");
    writeBytes (settings, bytes ({0xef, 0xbb, 0xbf}) + streamOf (rootWith (savedState())));

    Preferences preferences (settings);

    const auto read = preferences.getChildWithName ("OXAL_2");
    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.isEquivalentTo (savedState()));
    EXPECT_FALSE (setAside (settings, 1).exists());
}

TEST (Preferences, AFileThatCannotBeOpenedIsNeverOverwritten)
{
    const auto original = streamOf (rootWith (savedState()));

    // Write-only: moved aside whole, then a new file is written. Neither readable nor
    // writable: left alone, and nothing is written.
    for (const mode_t mode : {0200, 0000})
    {
        // 0200 is write-only for the owner; 0000 gives no access to anyone but root.
        SCOPED_TRACE (mode);
        const TempFolder temp;
        const auto settings = temp.get().getChildFile ("settings.pref");
        writeBytes (settings, original);
        // Both the folder and the file are handed over, since renaming the file aside needs write
        // access to the folder.
        giveToOrdinaryUser (temp.get());
        giveToOrdinaryUser (settings);
        setMode (settings, mode);

        // The child reports 2 when it can still read the file, which means the test could not
        // check anything; 0 means the in-memory tree took the new child.
        const auto result = inChildProcess (
            [&settings]
            {
                becomeOrdinaryUser();
                if (juce::FileInputStream (settings).openedOk())
                    return 2;

                Preferences preferences (settings);
                preferences.tree.appendChild (juce::ValueTree ("OXAL_2"), nullptr);
                return preferences.getChildWithName ("OXAL_2").isValid() ? 0 : 1;
            });

        ASSERT_NE (result, 2) << "this user may read files that refuse reading";
        EXPECT_EQ (result, 0);
        // With write-only access the old bytes must end up under the first set-aside name; with no
        // access they must stay at the settings path.
        const auto kept = mode == 0200 ? setAside (settings, 1) : settings;
        EXPECT_EQ (bytesOf (kept), original);
        if (mode == 0200)
        {
            // Only in the write-only case does a new file hold the changed tree.
            EXPECT_EQ (bytesOf (settings), streamOf (rootWith (juce::ValueTree ("OXAL_2"))));
        }
        else
        {
            EXPECT_FALSE (setAside (settings, 1).exists());
        }
    }
}

// lastSaveSucceeded must report true only when the changed state reached the file, for each way a
// write can fail.
TEST (Preferences, ASaveSaysWhetherTheFileWasWritten)
{
    const auto original = streamOf (rootWith (savedState()));

    const struct
    {
        const char* label;
        std::function<void (const juce::File& settings)> prepare;
        // When set, the child drops to nobody so that the mode bits set by prepare take effect
        // even under root.
        bool asOrdinaryUser;
        // Soft limit on file size in bytes for the child; RLIM_INFINITY sets no limit.
        rlim_t fileSizeLimit;
        bool written;
    } cases[] = {
        {"a file that takes it", [] (const juce::File&) {}, false, RLIM_INFINITY, true},
        {"a folder at the path",
         [] (const juce::File& settings)
         {
             settings.deleteFile();
             settings.createDirectory();
         },
         false, RLIM_INFINITY, false},
        {"a folder that refuses writes",
         [] (const juce::File& settings) { setMode (settings.getParentDirectory(), 0555); }, true,
         RLIM_INFINITY, false},
        {"a file that refuses writes",
         [] (const juce::File& settings) { setMode (settings, 0444); }, true, RLIM_INFINITY, false},
        // The disk takes only the first bytes, as a full one may, without an error.
        {"a full disk", [] (const juce::File&) {}, false, 64, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const TempFolder temp;
        const auto settings = temp.get().getChildFile ("settings.pref");
        writeBytes (settings, original);
        // Ownership is handed over before prepare runs, so the modes set by prepare apply to
        // nobody as owner.
        giveToOrdinaryUser (temp.get());
        giveToOrdinaryUser (settings);
        c.prepare (settings);

        const auto result = inChildProcess (
            [&]
            {
                if (c.asOrdinaryUser)
                    becomeOrdinaryUser();

                ::signal (SIGXFSZ, SIG_IGN);
                // SIGXFSZ is ignored just before this, so a write past the limit fails with an
                // error instead of killing the child; a 64-byte limit lets in only the first
                // bytes.
                const rlimit limit{c.fileSizeLimit, RLIM_INFINITY};
                ::setrlimit (RLIMIT_FSIZE, &limit);

                Preferences preferences (settings);
                auto changed = savedState();
                changed.setProperty ("count", 8, nullptr);
                preferences.tree.appendChild (changed, nullptr);
                // Changing count from 7 to 8 makes this save differ from the bytes already in the
                // file.
                return preferences.lastSaveSucceeded() ? 1 : 0;
            });

        EXPECT_EQ (result, c.written ? 1 : 0);
        // When nothing was written, a file still at the path must keep the old bytes; with a
        // folder at the path existsAsFile is false and the check is skipped.
        if (!c.written && settings.existsAsFile())
        {
            EXPECT_EQ (bytesOf (settings), original);
        }
        // The mode of the folder is restored so that its clean-up can remove what it holds after
        // the 0555 case.
        setMode (temp.get(), 0755);
    }
}

// NaN and infinite numbers, in a property, in a nested array or on a child, must be dropped as
// missing while finite values and text stay.
TEST (Preferences, NumbersThatAreNotFiniteReadAsMissing)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    auto state = savedState();
    state.setProperty ("scale_fac_id", nan, nullptr);
    state.setProperty ("up", inf, nullptr);
    // One infinite element deep inside an array is enough to drop the whole property.
    state.setProperty ("list", juce::Array<juce::var>{1.0, juce::Array<juce::var>{-inf}}, nullptr);
    // 1.0e308 is large but finite, so it must be kept.
    state.setProperty ("huge", 1.0e308, nullptr);
    state.setProperty ("text", "nan", nullptr);
    state.getChild (0).setProperty ("value", -inf, nullptr);

    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");
    const auto original = streamOf (rootWith (state));
    settings.replaceWithData (original.getData(), original.getSize());

    const Preferences preferences (settings);
    const auto read = preferences.getChildWithName ("OXAL_2");
    ASSERT_TRUE (read.isValid());
    for (const char* gone : {"scale_fac_id", "up", "list"})
        EXPECT_FALSE (read.hasProperty (gone)) << gone;
    EXPECT_FALSE (read.getChild (0).hasProperty ("value"));

    EXPECT_EQ (read["huge"], juce::var (1.0e308));
    EXPECT_EQ (read["text"].toString(), "nan");
    EXPECT_EQ (read["count"], juce::var (7));
    EXPECT_EQ (read.getChild (1)["value"], juce::var (42.5));
    // Reading drops those values only in memory; the file keeps its bytes.
    EXPECT_EQ (bytesOf (settings), original);
}

TEST (Preferences, ReadOnlyFileIsReadButNeverRewritten)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");
    const auto original = streamOf (rootWith (savedState()));
    settings.replaceWithData (original.getData(), original.getSize());
    settings.setReadOnly (true);

    // Root may write to a file whatever its mode, so the check would mean nothing there.
    if (settings.hasWriteAccess())
        GTEST_SKIP() << "this user may write to read-only files";

    Preferences preferences (settings);
    ASSERT_TRUE (preferences.getChildWithName ("OXAL_2").isValid());

    // Two rounds, so that a save refused once is not retried in a way that reaches the file on a
    // later change.
    for (int i = 0; i < 2; ++i)
    {
        preferences.tree.removeChild (preferences.getChildWithName ("OXAL_2"), nullptr);
        preferences.tree.appendChild (juce::ValueTree ("OXAL_2"), nullptr);
    }

    EXPECT_EQ (bytesOf (settings), original);
    // The changes still hold in memory: the new OXAL_2 has no children.
    EXPECT_EQ (preferences.tree.getChild (0).getNumChildren(), 0);
}

TEST (Preferences, LoadingAndDestroyingDoNotWrite)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");

    // Any rewrite would drop the bytes after the tree.
    const auto original = streamOf (rootWith (savedState())) + textBytes ("trailer");
    settings.replaceWithData (original.getData(), original.getSize());

    {
        // The store lives only in this scope, so its destructor runs before the bytes are checked.
        Preferences preferences (settings);
        EXPECT_TRUE (preferences.tree.isEquivalentTo (rootWith (savedState())));
    }

    EXPECT_EQ (bytesOf (settings), original);

    Preferences preferences (settings);
    preferences.tree.setProperty ("touched", true, nullptr);
    // The first real change writes the whole file from the tree, trailer gone.
    EXPECT_EQ (bytesOf (settings), streamOf (preferences.tree));
}

TEST (Preferences, DeepChangeIsWrittenAndReadBackUnchanged)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");

    Preferences first (settings);
    first.tree.appendChild (savedState(), nullptr);
    // A change two levels below the root must trigger a save as well.
    first.getChildWithName ("OXAL_2").getChild (1).setProperty ("value", 3.25, nullptr);

    // A second store reads from disk, so a match shows the change was written.
    const Preferences second (settings);

    EXPECT_TRUE (second.tree.isEquivalentTo (first.tree));
    const auto state = second.getChildWithName ("OXAL_2");
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state.getChild (1)["value"], juce::var (3.25));
    // Each value must read back with its own type, not only an equal value.
    EXPECT_TRUE (state["scale_fac_id"].isDouble());
    EXPECT_TRUE (state["adv_panel"].isBool());
    EXPECT_TRUE (state["count"].isInt());
    EXPECT_EQ (state.getChild (0)["id"].toString(), "gainId");
    EXPECT_TRUE (state.getChild (2).hasType ("Curr_Preset"));
    EXPECT_FALSE (second.getChildWithName ("missing").isValid());
}

// A folder where the file should be is neither removed nor replaced; the tree still works in
// memory.
TEST (Preferences, FolderAtTheSettingsPathIsLeftAlone)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");
    settings.createDirectory();

    Preferences preferences (settings);
    preferences.tree.appendChild (savedState(), nullptr);

    EXPECT_TRUE (settings.isDirectory());
    EXPECT_EQ (preferences.tree.getNumChildren(), 1);
}

TEST (Preferences, AWriterKilledMidWriteLeavesTheOldFileWhole)
{
    const TempFolder temp;
    const auto settings = temp.get().getChildFile ("settings.pref");
    {
        Preferences user (settings);
        user.tree.appendChild (savedState(), nullptr);
    }

    // Each write of the other process takes milliseconds, and it writes without a pause.
    // The file stays within what the store reads.
    const juce::MemoryBlock bulk (storedtree::maxBytes * 3 / 4, true);

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        SCOPED_TRACE (attempt);
        // The child writes one byte here once its first save with bulk is done, so the kill lands
        // among the count writes.
        int started[2];
        ASSERT_EQ (::pipe (started), 0);

        const auto writer = ::fork();
        ASSERT_GE (writer, 0);
        if (writer == 0)
        {
            Preferences other (settings);
            other.tree.setProperty ("bulk", bulk, nullptr);
            // The parent waits for this byte, so it never kills the child before its first save.
            [[maybe_unused]] const auto written = ::write (started[1], "x", 1);
            for (int i = 0; i < 10000; ++i)
                other.tree.setProperty ("count", i, nullptr);
            ::_exit (0);
        }

        char signal = 0;
        ASSERT_EQ (::read (started[0], &signal, 1), 1);
        // Waits of 3, 8, 13 and 18 ms over the four attempts put the kill at different points of a
        // write.
        juce::Thread::sleep (3 + 5 * attempt);
        ::kill (writer, SIGKILL);
        ::waitpid (writer, nullptr, 0);
        ::close (started[0]);
        ::close (started[1]);

        // Both the old file and any whole file from the writer hold the same OXAL_2, since the
        // writer changes only root properties; a torn file would load as an empty root and fail
        // here.
        const Preferences next (settings);
        const auto kept = next.getChildWithName ("OXAL_2");
        ASSERT_TRUE (kept.isValid());
        EXPECT_TRUE (kept.isEquivalentTo (savedState()));
    }
}
