/*
 * Checks the preset folder walk and PresetManager against symbolic links that loop, a link to a
 * huge tree, a named pipe and a missing file with preset names, case-only renames and Windows
 * device names. Work that could hang runs in a forked child through runInChild, which kills it
 * after hangBoundSeconds, or beside a PipeUnblocker thread that opens a blocked pipe for writing
 * after that bound, so a hang becomes a failure. TestLinks removes each link it made before the
 * temporary folder is deleted, and listedNames flattens a model's listing into one comparable
 * string.
 */
#include "PresetFolderListing.h"
#include "PresetTestSupport.h"
#include "WindowsPaths.h"

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Far beyond what any of these folders takes; a walk that loops never ends at all.
constexpr double hangBoundSeconds = 10.0;

// startMs comes from the hi-res millisecond counter; the result is in seconds.
double secondsSince (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

/** Links made for one test, removed before the temporary folder is: its recursive clean-up
    would follow a link back up for ever. */
class TestLinks
{
public:
    // Deleting a link removes the link itself, not what it points to.
    ~TestLinks()
    {
        for (const auto& link : links)
            link.deleteFile();
    }

    /** Makes link point at the target path as given, which may be relative. */
    void add (const juce::File& link, const juce::String& target)
    {
        // The parent folder is made first, because symlink needs it; a failed assertion returns
        // from add before the link is recorded.
        link.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0)
            << link.getFullPathName();
        links.push_back (link);
    }

    // The target is given as an absolute path.
    void add (const juce::File& link, const juce::File& target)
    {
        add (link, target.getFullPathName());
    }

private:
    std::vector<juce::File> links;
};

struct ChildResult
{
    std::optional<int> exitCode; // none when it was still running at the bound
    // Measured until the child ended or was killed.
    double seconds = 0.0;
};

/** Runs the job in a child process, which is killed when it runs past the bound: a walk that
    never ends must fail the test, not hang the suite. */
ChildResult runInChild (const std::function<int()>& job)
{
    // The clock starts before fork, so the measured time includes starting the child.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto child = ::fork();
    if (child == 0)
        ::_exit (job());

    ChildResult result;
    // A failed fork gives no exit code, which reads the same as a hang.
    if (child < 0)
        return result;

    for (;;)
    {
        int status = 0;
        // WNOHANG lets the loop check the bound every 5 ms instead of waiting for the child.
        if (::waitpid (child, &status, WNOHANG) == child)
        {
            result.seconds = secondsSince (start);
            // A child ended by a signal reports 128 plus the signal number, as shells do, so a
            // crash never reads as exit code 0.
            if (WIFEXITED (status))
                result.exitCode = WEXITSTATUS (status);
            else
                result.exitCode = 128 + WTERMSIG (status);
            return result;
        }

        // The child is killed and reaped, and exitCode stays empty.
        if (secondsSince (start) > hangBoundSeconds)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            result.seconds = secondsSince (start);
            return result;
        }

        juce::Thread::sleep (5);
    }
}

/** After the bound, opens the pipe for writing now and then, so that a reader blocked on it
    returns and the test fails instead of hanging. */
class PipeUnblocker
{
public:
    // The thread is declared last, so path, start and stop are set before run can read them.
    explicit PipeUnblocker (const juce::File& pipeFile)
        : path (pipeFile.getFullPathName())
        , start (juce::Time::getMillisecondCounterHiRes())
        , thread ([this] { run(); })
    {
    }

    // stop is set before join; otherwise run would loop for ever and join would never return.
    ~PipeUnblocker()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        while (!stop)
        {
            // O_NONBLOCK makes the open fail at once when no reader is waiting, so this thread
            // never blocks itself; when a reader is waiting the open lets it go on.
            if (secondsSince (start) > hangBoundSeconds)
                if (const auto handle = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK);
                    handle >= 0)
                    ::close (handle);

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    const juce::String path;
    const double start;
    // Atomic, because the destructor writes it on one thread while run reads it on another.
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Gives "category/name" pairs in the model's order, joined by spaces, for example "User/A Bass/B".
juce::String listedNames (const PresetManager& model)
{
    juce::StringArray names;
    for (const auto& category : model.getCategories())
        for (const auto& preset : model.getPresets (category))
            names.add (category + "/" + preset.name.toString());
    return names.joinIntoString (" ");
}
} // namespace

using PresetFolderLinks = PresetFolderTest;

// A model built on a folder holding links back up must end its first scan and list only the real
// presets, each once, through two rescans.
TEST_F (PresetFolderLinks, ANewModelOnAFolderWithLinksBackUpFinishesItsFirstScan)
{
    // The library is two folders down, so that links up stay inside the temporary folder.
    const auto lib = temp.get().getChildFile ("lib");
    const auto real = temp.get().getChildFile ("real");

    const struct
    {
        const char* label;
        std::function<void (TestLinks&, const juce::File& library)> makeLinks;
        bool libraryIsALink;
    } cases[] = {
        {"two links in a category folder to the preset folder's parent",
         [&lib] (TestLinks& links, const juce::File& library)
         {
             // Two links to lib, the parent of presets, each open a loop back into the library.
             links.add (library.getChildFile ("Bass/up"), lib);
             links.add (library.getChildFile ("Bass/again"), lib);
         },
         false},
        {"one link to the parent, one to the grandparent",
         [&lib, this] (TestLinks& links, const juce::File& library)
         {
             links.add (library.getChildFile ("Bass/up"), lib);
             // The grandparent is the temporary folder itself, so this loop also reaches the real
             // folder and the link above.
             links.add (library.getChildFile ("Bass/upup"), temp.get());
         },
         false},
        {"a linked preset folder with two links to its real path",
         [&real] (TestLinks& links, const juce::File& library)
         {
             links.add (library.getChildFile ("Bass/self"), real);
             // The relative target goes from real/User up two levels to the temporary folder and
             // back down into real.
             links.add (library.getChildFile ("User/self"), "../../real");
         },
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from empty folders; the links of the previous case were removed when
        // its TestLinks ended.
        lib.deleteRecursively();
        real.deleteRecursively();

        const auto presets = lib.getChildFile ("presets");
        // When the preset folder is a link, the files are written through its real path.
        const auto library = c.libraryIsALink ? real : presets;
        TestLinks links;
        if (c.libraryIsALink)
            links.add (presets, real);

        writeFile (library.getChildFile ("User/A.molt"), "a");
        writeFile (library.getChildFile ("Bass/B.molt"), "b");
        c.makeLinks (links, library);

        const auto run = runInChild (
            [&]
            {
                PresetManager model (processor, processor.state, presets, ".molt", scanner);
                const auto afterFirstScan = listedNames (model);
                model.rescan();
                model.rescan();
                // The first scan must give both presets in this order, and the two rescans must
                // change nothing.
                return afterFirstScan == "User/A Bass/B" && listedNames (model) == afterFirstScan
                           ? 0
                           : 1;
            });

        EXPECT_EQ (run.exitCode, std::optional<int> (0))
            << "none: still scanning after " << hangBoundSeconds
            << " s; 1: the presets listed were not User/A and Bass/B";
        // The time of each case is recorded under its label with spaces replaced by underscores.
        RecordProperty (juce::String (c.label).replaceCharacter (' ', '_').toStdString(),
                        juce::String (run.seconds, 3).toStdString());
    }
}

TEST_F (PresetFolderLinks, ALinkToAHugeTreeCostsLittleAndHidesNoPresetOfTheLibrary)
{
    // 3,375 folders, a preset at the top of them.
    const auto big = temp.get().getChildFile ("big");
    // 15 × 15 × 15 folders give 3,375.
    for (int a = 0; a < 15; ++a)
        for (int b = 0; b < 15; ++b)
            for (int d = 0; d < 15; ++d)
                ASSERT_TRUE (big.getChildFile ("a" + juce::String (a))
                                 .getChildFile ("b" + juce::String (b))
                                 .getChildFile ("c" + juce::String (d))
                                 .createDirectory());
    writeFile (big.getChildFile ("Top.molt"), "t");

    const juce::StringArray own{"User/A.molt", "Bass/B.molt", "Bass/Sub/C.molt", "Keys/K.molt",
                                "Zed/one/two/Z.molt"};
    for (const auto& path : own)
        addPreset (path);

    TestLinks links;
    // Two links from different categories point at the same huge tree.
    links.add (root().getChildFile ("Bass/big"), big);
    links.add (root().getChildFile ("Keys/big"), big);
    ageFolders (big);
    ageFolders (root());

    PresetFolderListing listing (root(), "*.molt");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    listing.refresh();
    RecordProperty ("first_refresh_seconds", juce::String (secondsSince (start), 3).toStdString());

    // The folders read must stay within maxFolders even with 3,375 folders behind the links.
    EXPECT_LE (listing.getFoldersReadByLastRefresh(), PresetFolderListing::maxFolders);

    juce::StringArray found;
    for (const auto& file : listing.getFiles())
        found.add (file.getRelativePathFrom (root()));

    // The tree is followed once, through whichever link the walk meets first.
    for (const auto& path : own)
        EXPECT_TRUE (found.contains (path)) << path;
    // Own presets plus Top.molt, counted once although two links reach it.
    EXPECT_EQ (found.size(), own.size() + 1) << found.joinIntoString (" ");

    // A second refresh with nothing changed is expected to return false and read no folders.
    EXPECT_FALSE (listing.refresh());
    EXPECT_EQ (listing.getFoldersReadByLastRefresh(), 0);
}

TEST_F (PresetFolderLinks, APipeNamedAsAPresetIsNeverOpened)
{
    const auto a = addPreset ("User/A.molt");
    const auto pipe = root().getChildFile ("User/B.molt");
    // A named pipe with a preset name: opening it to read would block until a writer came.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto c = addPreset ("User/C.molt");
    const PipeUnblocker unblocker (pipe);

    auto& model = makeManager();
    std::vector<juce::File> reported;
    model.setLoadFailureHandler ([&reported] (const juce::File& file)
                                 { reported.push_back (file); });
    // The pipe must not be listed between A and C.
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"A", "C"}));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Loading the pipe must fail at once, report that file once through the handler and never
    // reach the processor.
    EXPECT_FALSE (model.loadPreset (PresetRecord (pipe, "User")));
    EXPECT_EQ (reported, std::vector<juce::File> ({pipe}));
    EXPECT_EQ (processor.presetLoads, 0);

    ASSERT_TRUE (model.loadPreset (PresetRecord (a, "User")));
    // Stepping forward from A must pass the pipe and land on C, two loads in all.
    model.loadAdjacentPreset (true);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (c, "User"));
    EXPECT_EQ (processor.presetLoads, 2);
    EXPECT_LT (secondsSince (start), hangBoundSeconds);
}

TEST_F (PresetFolderLinks, StepsPassPresetFilesThatAreNotThere)
{
    const auto a = addPreset ("User/A.molt");
    TestLinks links;
    // A dangling link with a preset name sits between A and C.
    links.add (root().getChildFile ("User/B.molt"), temp.get().getChildFile ("nowhere.molt"));
    const auto c = addPreset ("User/C.molt");
    const auto d = addPreset ("User/D.molt");

    auto& model = makeManager();
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"A", "C", "D"}));
    ASSERT_TRUE (model.loadPreset (PresetRecord (a, "User")));

    // Gone before any rescan could drop it from the index.
    c.deleteFile();
    // From A the step passes B, whose target is missing, and C, which is gone, and lands on D.
    model.loadAdjacentPreset (true);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (d, "User"));

    model.loadAdjacentPreset (false);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (a, "User"));
    // Three loads: A, D and A again.
    EXPECT_EQ (processor.presetLoads, 3);
}

TEST_F (PresetFolderLinks, ARenameByCaseOnlyLeavesOneEntry)
{
    addPreset ("User/Bass.molt");
    const auto charlie = addPreset ("User/Charlie.molt");
    auto& model = makeManager();

    ASSERT_TRUE (charlie.moveFileTo (charlie.getSiblingFile ("CHARLIE.molt")));
    model.rescan();
    // The rescan's results reach the listing only after the posted jobs run.
    runPostedJobs();

    // Only the new case of the name stays; the old name leaves no entry.
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"Bass", "CHARLIE"}));
}

TEST_F (PresetFolderLinks, OnlyWindowsTakesDeviceNamesForDevices)
{
    // Windows opens the device for such a name wherever it lies; the part before the first
    // dot counts, spaces before the dot dropped, in any case.
    const struct
    {
        const char* name;
        bool device;
    } cases[] = {
        {"CON.molt", true},      {"con.molt", true},
        {"Nul.molt", true},      {"PRN.molt", true},
        {"AUX", true},           {"LPT1", true},
        {"COM1.molt", true},     {"com9.molt", true},
        {"LPT0.molt", true},     {"COM\xc2\xb9.molt", true},
        {"Con .molt", true},     {"aux.backup.molt", true},
        {"CONSOLE.molt", false}, {"Con Fuoco.molt", false},
        {"COM10.molt", false},   {"LPT.molt", false},
        {"COMA.molt", false},    {"NULL.molt", false},
        {"xCON.molt", false},    {".con.molt", false},
        {"Bass.molt", false},
    };

    // Each name goes through isWindowsDeviceName as UTF-8, so multibyte names are checked as
    // written.
    for (const auto& c : cases)
        EXPECT_EQ (isWindowsDeviceName (juce::String::fromUTF8 (c.name)), c.device) << c.name;

    // Here they are files like any other, and presets that users may have saved.
    const auto con = addPreset ("User/CON.molt");
    addPreset ("AUX/Inside.molt");
    auto& model = makeManager();
    EXPECT_EQ (listedNames (model), "User/CON AUX/Inside");
    EXPECT_TRUE (model.loadPreset (PresetRecord (con, "User")));
}
