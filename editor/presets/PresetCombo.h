#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetWindow;

/** The name bar of the preset bar: shows the current preset's name in lower case, steps to
    the previous or next preset from two small zones near its left end, and opens or closes
    the preset browser when pressed anywhere else. */
class PresetCombo : public juce::Component, public PresetManager::PresetManagerListener
{
public:
    PresetCombo (PresetManager& presetManager, PresetWindow& presetWindow);
    ~PresetCombo() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** May arrive on any thread; the bar repaints on the message thread. */
    void currentPresetChanged (const PresetRecord& preset) override;
    void presetListChanged() override;

    /** Names the default preset until the current preset next changes; the preset model
        is not touched. */
    void showDefaultPreset();

    const PresetRecord& getShownPreset() const { return shownPreset; }
    /** The name as the bar shows it. */
    juce::String getShownText() const;
    juce::Rectangle<int> getPrevArea() const { return prevArea; }
    juce::Rectangle<int> getNextArea() const { return nextArea; }

private:
    void show (const PresetRecord& preset);

    PresetRecord shownPreset;
    PresetWindow& presetWindow;
    PresetManager& presetManager;
    juce::Font font;
    juce::Rectangle<int> prevArea;
    juce::Rectangle<int> nextArea;

    // Made here, on the message thread, and only copied by notifications from other threads.
    const juce::Component::SafePointer<PresetCombo> safeThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCombo)
};
