#pragma once

#include "PresetManager.h"
#include "StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A fresh folder under the system's temporary folder, removed again afterwards. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    juce::File get() const { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** Writes the text into the file, creating missing folders. */
juce::File writeFile (const juce::File& file, const juce::String& content);

/** Dates the folder and every folder under it an hour back, as a library nobody touched would
    be: their times lie well back, so a scan may trust what it read of them. */
void ageFolders (const juce::File& folder);

/** Runs every job posted to the message thread before this call. */
void runPostedJobs();

/** Stands in for the plug-in's processor: a state tree of type "OXAL_2" with two
    parameters, a preset loader, and the preset-save rule for the tweak-panel flag. */
class TestProcessor : public StubProcessor
{
public:
    TestProcessor();

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** False, changing nothing, for bytes that are not a state of type "OXAL_2". */
    bool applyPresetData (const void* data, int sizeInBytes);

    float getValue (const juce::String& parameterId) const;
    void setValue (const juce::String& parameterId, float value);

    juce::AudioProcessorValueTreeState state;
    PresetManager* presets = nullptr;
    int presetLoads = 0;
};

class RecordingListener : public PresetManager::PresetManagerListener
{
public:
    void currentPresetChanged (const PresetRecord& preset) override;
    void presetListChanged() override;

    std::vector<PresetRecord> currentChanges;
    int listChanges = 0;

    /** Shared by several listeners to record who was called in which order. */
    std::vector<const RecordingListener*>* callOrder = nullptr;
};

/** A preset root in a fresh temporary folder, a processor and, once made, its preset model. */
class PresetFolderTest : public ::testing::Test
{
protected:
    void TearDown() override;

    juce::File root() const { return temp.get().getChildFile ("presets"); }
    /** A preset file holding a small state that the test processor accepts. */
    juce::File addPreset (const juce::String& relativePath);
    /** A file holding the text, which need be no state at all. */
    juce::File addPreset (const juce::String& relativePath, const juce::String& content);
    PresetManager& makeManager();

    /** The names of a category's records, in the order the model gives them. */
    juce::StringArray namesIn (const juce::Identifier& category) const;

    TempFolder temp;
    juce::TimeSliceThread scanner{"Preset Scanner Thread"};
    TestProcessor processor;
    std::unique_ptr<PresetManager> manager;
};
