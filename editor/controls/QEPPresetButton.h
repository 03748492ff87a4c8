#pragma once

#include "controls/HelpLabel.h"
#include "controls/PresetButtonType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A small icon push button of the preset bar. It acts on the press, lights up while the
    mouse is over it, and writes its help text into one of the editor's help labels. */
class QEPPresetButton : public juce::Component
{
public:
    /** The label holder belongs to the editor; it may still be empty when the button is made. */
    QEPPresetButton (HelpLabelHolder* helpLabel, const juce::String& helpText);

    /** PresetButtonType::previous to saveAsDefault; any other type changes nothing. */
    void setType (int type);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    bool isHovered() const { return hovered; }

    std::function<void()> onClick;

private:
    juce::Image image;
    HelpLabelHolder* helpLabel;
    juce::String helpText;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QEPPresetButton)
};
