#include "PresetTestSupport.h"

namespace
{
std::unique_ptr<juce::XmlElement> stateIn (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}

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
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}
} // namespace

using PresetOperations = PresetFolderTest;

TEST_F (PresetOperations, SavedPresetLoadsBack)
{
    // A preset of the same name elsewhere must not be taken for the one being saved.
    const auto namesake = addPreset ("Zebra/Warm.molt");
    auto& model = makeManager();
    processor.setValue ("gainId", 12.0f);
    processor.state.state.setProperty ("adv_panel", true, nullptr);

    RecordingListener listener;
    model.addListener (&listener);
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
    EXPECT_EQ (filesIn (file.getParentDirectory()), 1);

    const auto state = stateIn (file);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "OXAL_2");
    EXPECT_FALSE (state->getBoolAttribute ("adv_panel", true));
    EXPECT_EQ (parameterValueIn (*state, "gainId").getFloatValue(), 12.0f);
    const auto* current = state->getChildByName ("Curr_Preset");
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getStringAttribute ("Curr_File"), file.getFullPathName());
    EXPECT_EQ (current->getStringAttribute ("Curr_Cat"), "User");

    processor.setValue ("gainId", 80.0f);
    model.loadPreset (PresetRecord (namesake, "Zebra"));
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (namesake, "Zebra"));

    model.loadPreset (saved);
    EXPECT_EQ (processor.getValue ("gainId"), 12.0f);
    EXPECT_EQ (model.getCurrentPreset(), saved);
    EXPECT_EQ (processor.presetLoads, 2);
}

TEST_F (PresetOperations, LoadedFileBecomesCurrentNotTheOneNamedInside)
{
    auto& model = makeManager();
    const auto original = root().getChildFile ("User/Original.molt");
    model.savePreset (original);
    const auto copy = root().getChildFile ("Zebra/Copy.molt");
    copy.getParentDirectory().createDirectory();
    ASSERT_TRUE (original.copyFileTo (copy));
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
    const auto file = addPreset ("User/Old.molt", "old bytes");
    auto& model = makeManager();

    model.savePreset (file);

    const auto state = stateIn (file);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "OXAL_2");
    EXPECT_EQ (filesIn (file.getParentDirectory()), 1);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (file, "User"));
}

TEST_F (PresetOperations, FailedSaveKeepsWhatWasThere)
{
    // The new bytes are written beside the preset under a longer name, which a name at the
    // file system's limit cannot take: the write fails while the old file is fine.
    const auto longName = juce::String::repeatedString ("n", 250) + ".molt";
    const auto existing = addPreset ("User/" + longName, "old bytes");
    if (!existing.existsAsFile())
        GTEST_SKIP() << "file names this long are not supported here";

    auto& model = makeManager();
    model.savePreset (existing);

    EXPECT_EQ (existing.loadFileAsString(), "old bytes");
    EXPECT_EQ (filesIn (existing.getParentDirectory()), 1);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (existing, "User"));

    const auto nowhere = root().getChildFile ("Nowhere/New.molt");
    model.savePreset (nowhere);

    EXPECT_FALSE (nowhere.exists());
    EXPECT_FALSE (nowhere.getParentDirectory().exists());
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
    EXPECT_FALSE (model.getCategories().contains ("Nowhere"));
}

TEST_F (PresetOperations, NextAndPreviousWrapAcrossCategories)
{
    addPreset ("Factory Presets/F1.molt");
    addPreset ("Factory Presets/F2.molt");
    addPreset ("User/U1.molt");
    addPreset ("Zebra/Z1.molt");

    const struct
    {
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
    model.loadAdjacentPreset (false);
    EXPECT_EQ (model.getCurrentPreset(),
               PresetRecord (root().getChildFile ("Zebra/Z2.molt"), "Zebra"));

    model.setCurrentPreset (u1, "User");
    u1.deleteFile();
    model.rescan();
    model.loadAdjacentPreset (false);
    EXPECT_EQ (model.getCurrentPreset(),
               PresetRecord (root().getChildFile ("Factory Presets/F1.molt"), "Factory Presets"));
}

TEST_F (PresetOperations, StepsWithOneOrNoPreset)
{
    auto& empty = makeManager();
    empty.loadAdjacentPreset (true);
    EXPECT_EQ (empty.getCurrentPreset(), PresetRecord::makeDefault());
    EXPECT_EQ (processor.presetLoads, 0);

    const auto only = addPreset ("User/Only.molt");
    auto& model = makeManager();

    for (const bool next : {true, true, false})
    {
        model.loadAdjacentPreset (next);
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (only, "User"));
    }

    EXPECT_EQ (processor.presetLoads, 3);
}

TEST_F (PresetOperations, UnmappableFilesLoadNothingForeignOnesStillBecomeCurrent)
{
    const auto empty = addPreset ("User/Empty.molt", "");
    ASSERT_TRUE (empty.existsAsFile());
    ASSERT_EQ (empty.getSize(), 0);
    const auto folder = root().getChildFile ("User/Folder.molt");
    folder.createDirectory();
    const auto foreign = addPreset ("User/Foreign.molt", "not a state of this plug-in");
    auto& model = makeManager();
    processor.setValue ("gainId", 33.0f);

    for (const auto& file : {empty, folder})
    {
        model.loadPreset (PresetRecord (file, "User"));
        EXPECT_EQ (processor.presetLoads, 0);
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord::makeDefault());
    }

    model.loadPreset (PresetRecord (foreign, "User"));
    EXPECT_EQ (processor.presetLoads, 1);
    EXPECT_EQ (processor.getValue ("gainId"), 33.0f);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (foreign, "User"));
}
