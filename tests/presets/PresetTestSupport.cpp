/*
 * Support code for the preset tests. TempFolder gives each test its own folder. Free functions
 * write files, age folders and drain posted message-thread jobs. TestProcessor holds gain and mix
 * parameters in a value tree state tagged OXAL_2. Through that state the preset manager saves,
 * restores and applies presets, and the processor counts every preset apply. RecordingListener
 * logs notifications. PresetFolderTest builds managers over the processor, with presets loaded
 * through applyPresetData.
 */
#include "PresetTestSupport.h"

#include "TestFolders.h"

TempFolder::TempFolder()
    : folder (TestFolders::createUnique ("oxal-preset-test"))
{
}

TempFolder::~TempFolder()
{
    // Read-only flags are cleared recursively first, so a folder left locked does not block the
    // deletion.
    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}

juce::File writeFile (const juce::File& file, const juce::String& content)
{
    // Written in place: File::replaceWithText goes through a longer-named helper file.
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old file or link is removed first.
    file.deleteFile();
    juce::FileOutputStream output (file);
    // Written without a byte-order mark or line-ending conversion, so the bytes match the string.
    output.writeText (content, false, false, nullptr);
    return file;
}

void ageFolders (const juce::File& folder)
{
    // Moves the folder and every folder below it one hour into the past.
    const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    folder.setLastModificationTime (past);

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories))
        entry.getFile().setLastModificationTime (past);
}

void runPostedJobs()
{
    // Jobs run in the order they were posted, so once this one has run so have the others.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });

    // Runs the message loop in 5 ms slices until the marker job has run.
    while (!*done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    // Gain runs from 0 to 100 with a default of 50. Mix runs from 0 to 100 with a default of 100.
    return {std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID{"gainId", 1}, "Gain",
                juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f),
            std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID{"mixId", 1}, "Mix", juce::NormalisableRange<float> (0.0f, 100.0f),
                100.0f)};
}

const juce::Identifier advPanelId ("adv_panel");
} // namespace

TestProcessor::TestProcessor()
    : state (*this, nullptr, "OXAL_2", createLayout())
{
}

void TestProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // The framework copies parameter values into the tree only on a timer or a copy.
    state.copyState();

    auto tree = state.state;
    // While the manager is saving, the stored bytes carry adv_panel as false. The live value is
    // then restored, so a saved preset never opens the panel.
    const bool panelOpen = tree.getProperty (advPanelId, false);

    if (presets != nullptr && presets->isSaving())
        tree.setProperty (advPanelId, false, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);

    if (presets != nullptr && presets->isSaving())
        tree.setProperty (advPanelId, panelOpen, nullptr);
}

void TestProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Data that is not XML, or has a different tag (compared ignoring case), is ignored.
    if (xml != nullptr && xml->getTagName().equalsIgnoreCase ("OXAL_2"))
        state.replaceState (juce::ValueTree::fromXml (*xml));
}

bool TestProcessor::applyPresetData (const void* data, int sizeInBytes)
{
    // Counted before any checks, so refused data counts as a load too.
    ++presetLoads;
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("OXAL_2"))
        return false;

    state.replaceState (juce::ValueTree::fromXml (*xml));
    return true;
}

float TestProcessor::getValue (const juce::String& parameterId) const
{
    return state.getRawParameterValue (parameterId)->load();
}

void TestProcessor::setValue (const juce::String& parameterId, float value)
{
    auto* parameter = state.getParameter (parameterId);
    // Converts the plain value to the 0 to 1 range and notifies the host, as a user's change
    // would.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void RecordingListener::currentPresetChanged (const PresetRecord& preset)
{
    currentChanges.push_back (preset);

    // callOrder is optional and shared between listeners, so tests can see the order in which they
    // were told.
    if (callOrder != nullptr)
        callOrder->push_back (this);
}

void RecordingListener::presetListChanged()
{
    ++listChanges;
}

void PresetFolderTest::TearDown()
{
    manager.reset();
    processor.presets = nullptr;
    // Runs leftover posted jobs so that none of them outlive the test.
    runPostedJobs();
}

juce::File PresetFolderTest::addPreset (const juce::String& relativePath)
{
    juce::MemoryBlock state;
    // A valid but empty OXAL_2 state in the processor's binary format.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OXAL_2"), state);

    // writeFile makes the folder and an empty file first, and the state bytes then replace it.
    const auto file = writeFile (root().getChildFile (relativePath), {});
    file.replaceWithData (state.getData(), state.getSize());
    return file;
}

juce::File PresetFolderTest::addPreset (const juce::String& relativePath,
                                        const juce::String& content)
{
    return writeFile (root().getChildFile (relativePath), content);
}

PresetManager& PresetFolderTest::makeManager()
{
    // Each call replaces the previous manager, so a reference from an earlier call is left
    // dangling.
    manager =
        std::make_unique<PresetManager> (processor, processor.state, root(), ".molt", scanner);
    // Loads go through applyPresetData, so presetLoads counts them.
    manager->setPresetLoader ([this] (const void* data, int size)
                              { return processor.applyPresetData (data, size); });
    processor.presets = manager.get();
    return *manager;
}

juce::StringArray PresetFolderTest::namesIn (const juce::Identifier& category) const
{
    juce::StringArray names;

    // Names come back in the manager's index order for the category.
    for (const auto& preset : manager->getPresets (category))
        names.add (preset.name.toString());

    return names;
}
