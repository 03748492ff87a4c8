#include "PresetTestSupport.h"
#include "TemplateEffectAudioProcessor.h"
#include "TestFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Names that are not UTF-8 are made and removed through the standard library, which takes
// them as the bytes they are; the framework's own file code is what is under test.
namespace
{
namespace fs = std::filesystem;

// A path below the folder, from bytes that need not be UTF-8.
fs::path rawPath (const juce::File& folder, const std::string& relative = {})
{
    return fs::path (folder.getFullPathName().toStdString()) / relative;
}

juce::String fromUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

void writeRawFile (const fs::path& path, const juce::MemoryBlock& bytes)
{
    fs::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary)
        .write (static_cast<const char*> (bytes.getData()), (std::streamsize) bytes.getSize());
}

juce::MemoryBlock emptyStateBytes()
{
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OXAL_2"), bytes);
    return bytes;
}

int regularFilesBelow (const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator (folder))
        count += entry.is_regular_file() && !entry.is_symlink() ? 1 : 0;
    return count;
}

// A file as the framework's own dialog hands it over: its path made from the system's
// bytes without a check.
juce::File fileAsDialogGives (const fs::path& path)
{
    return juce::File::createFileWithoutCheckingPath (
        juce::String (juce::CharPointer_UTF8 (path.c_str())));
}

/** Points HOME at a folder whose name is Latin-1 "héme", and back again at the end. */
class LegacyHome
{
public:
    LegacyHome()
        : base (rawPath (TestFolders::createUnique ("oxal-legacy-home")))
        , home (base / "h\xe9me")
        , previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
    {
        fs::create_directory (home);
        setenv ("HOME", home.c_str(), 1);
    }

    ~LegacyHome()
    {
        setenv ("HOME", previous.c_str(), 1);
        fs::remove_all (base);
    }

    const fs::path base, home;

private:
    const std::string previous;
};
} // namespace

TEST (PresetHome, AHomeNamedInALegacyEncodingLeavesPresetsUnavailableAndEverySaveIsTold)
{
    const LegacyHome legacy;
    TemplateEffectAudioProcessor processor;
    auto& model = *processor.presetManager;

    std::vector<juce::String> failedSaves;
    model.setSaveFailureHandler ([&failedSaves] (const juce::File& file)
                                 { failedSaves.push_back (file.getFileNameWithoutExtension()); });

    // The plug-in's own dialog, accepting the file it suggests.
    model.setSaveDialogLauncher (
        [] (const juce::File& suggested, int, std::function<void (const juce::File&)> onChosen)
        { onChosen (suggested); });

    model.savePreset ({});
    runPostedJobs();

    EXPECT_EQ (failedSaves, std::vector<juce::String> ({"New Preset"}));
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
    EXPECT_EQ (model.getCategories(), juce::StringArray ({"User"}));
    EXPECT_TRUE (model.getPresets ("All").isEmpty());

    EXPECT_FALSE (processor.saveDefaultState());
    EXPECT_EQ (regularFilesBelow (legacy.base), 0);
}

using PresetNames = PresetFolderTest;

TEST_F (PresetNames, NamesThatAreNotUtf8ArePassedOverNeverMisfiled)
{
    const auto state = emptyStateBytes();

    // Latin-1 names, and a lead byte closing a name, which the framework reads past.
    for (const auto* name : {"caf\xe9.molt", "Lat\xe9n/p1.molt", "z\xf0.molt\xf0", "Good.molt",
                             "Lat/p2.molt", "Caf\xc3\xa9/Cr\xc3\xa8me.molt"})
        writeRawFile (rawPath (root(), name), state);

    fs::create_directory_symlink ("Lat\xe9n", rawPath (root(), "Linked"));

    auto& model = makeManager();

    // Compared as one text, which a failure prints readably.
    const auto categories = fromUtf8 ("User, Caf\xc3\xa9, Lat");
    EXPECT_EQ (model.getCategories().joinIntoString (", "), categories);
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"Good"}));
    EXPECT_EQ (namesIn ("Lat"), juce::StringArray ({"p2"}));
    EXPECT_EQ (namesIn (fromUtf8 ("Caf\xc3\xa9")), juce::StringArray (fromUtf8 ("Cr\xc3\xa8me")));

    for (const auto& preset : model.getPresets ("All"))
        EXPECT_TRUE (model.loadPreset (preset)) << preset.name.toString();

    // Later scans pass them over too.
    writeRawFile (rawPath (root(), "Lat\xe9n/p4.molt"), state);
    writeRawFile (rawPath (root(), "Lat/p5.molt"), state);
    model.rescan();
    EXPECT_EQ (model.getCategories().joinIntoString (", "), categories);
    EXPECT_EQ (namesIn ("Lat"), juce::StringArray ({"p2", "p5"}));

    manager.reset();
    fs::remove_all (rawPath (root()));
}

TEST_F (PresetNames, ASaveOrLoadOfAFileNamedInALegacyEncodingIsRefusedAndTold)
{
    const auto legacyFolder = rawPath (root(), "Lat\xe9n");
    writeRawFile (legacyFolder / "p1.molt", emptyStateBytes());
    writeRawFile (rawPath (root(), "caf\xe9.molt"), emptyStateBytes());
    fs::create_symlink ("caf\xe9.molt", rawPath (root(), "Mine.molt"));

    auto& model = makeManager();
    processor.setValue ("gainId", 30.0f);

    std::vector<juce::File> failedSaves, failedLoads;
    model.setSaveFailureHandler ([&failedSaves] (const juce::File& file)
                                 { failedSaves.push_back (file); });
    model.setLoadFailureHandler ([&failedLoads] (const juce::File& file)
                                 { failedLoads.push_back (file); });

    // Chosen in the dialog, with and without the extension.
    std::function<void (const juce::File&)> choose;
    model.setSaveDialogLauncher (
        [&choose] (const juce::File&, int, std::function<void (const juce::File&)> onChosen)
        { choose = std::move (onChosen); });

    for (const auto* name : {"x.molt", "y"})
    {
        model.savePreset ({});
        ASSERT_TRUE (choose);
        choose (fileAsDialogGives (legacyFolder / name));
        runPostedJobs();
    }

    model.savePreset (fileAsDialogGives (legacyFolder / "z.molt"));
    // Listed under the link's name, and loaded through it; a save would go elsewhere.
    EXPECT_EQ (namesIn ("User"), juce::StringArray ({"Mine"}));
    model.savePreset (root().getChildFile ("Mine.molt"));
    EXPECT_FALSE (model.loadPreset (
        PresetRecord (fileAsDialogGives (legacyFolder / "p1.molt"), juce::Identifier ("User"))));

    ASSERT_EQ (failedSaves.size(), 4u);
    ASSERT_EQ (failedLoads.size(), 1u);

    // Told by a name that reads, with the byte it could not read marked.
    EXPECT_EQ (failedSaves[0].getFileName(), "x.molt");
    EXPECT_TRUE (failedSaves[0].getFullPathName().endsWith (fromUtf8 ("Lat\xef\xbf\xbdn/x.molt")));
    EXPECT_EQ (failedLoads[0].getFileNameWithoutExtension(), "p1");
    EXPECT_EQ (failedSaves[3], root().getChildFile ("Mine.molt"));

    EXPECT_EQ (regularFilesBelow (rawPath (root())), 2);
    EXPECT_EQ (fs::file_size (rawPath (root(), "caf\xe9.molt")), emptyStateBytes().getSize());
    EXPECT_EQ (processor.presetLoads, 0);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
    EXPECT_FALSE (processor.state.state.getChildWithName ("Curr_Preset").isValid());

    manager.reset();
    fs::remove_all (rawPath (root()));
}
