#pragma once

// Stand-ins for controls that are still being built elsewhere: each has the name,
// constructor and the members the editor content uses, and nothing more. A stand-in
// goes as soon as its control is merged.

#include "ParameterManager.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetWindow : public juce::Component
{
public:
    explicit PresetWindow (PresetManager&) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    void setTextColour (juce::Colour) {}
    void setHighlightedTextColour (juce::Colour) {}
};

class PresetCombo : public juce::Component
{
public:
    PresetCombo (PresetManager&, PresetWindow&) {}
    void showDefaultPreset() {}
};

class QEPPresetButton : public juce::Component
{
public:
    QEPPresetButton (std::unique_ptr<juce::Label>*, const juce::String&) {}
    void setType (int) {}
    void mouseDown (const juce::MouseEvent&) override
    {
        if (onClick)
            onClick();
    }
    std::function<void()> onClick;
};

class QEPPresetToggleButton : public juce::ToggleButton
{
public:
    explicit QEPPresetToggleButton (std::unique_ptr<juce::Label>*)
    {
        juce::ToggleButton::onClick = [this]
        {
            if (onToggle)
                onToggle();
        };
    }
    void setType (int) {}
    std::function<void()> onToggle;
};
