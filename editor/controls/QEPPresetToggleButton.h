#pragma once

#include "controls/HelpLabel.h"
#include "controls/PresetButtonType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** An icon toggle of the preset bar (tooltips or solo). It shows yellow while on and writes
    its state text into one of the editor's help labels. */
class QEPPresetToggleButton : public juce::ToggleButton
{
public:
    /** The label holder belongs to the editor; it may still be empty when the toggle is made. */
    explicit QEPPresetToggleButton (HelpLabelHolder* helpLabel);

    /** PresetButtonType::tooltips or PresetButtonType::solo; any other type shows nothing. */
    void setType (int type);
    int getType() const { return type; }

    /** "solo on", "tooltips off" and so on; empty for a toggle without a type. */
    juce::String getStateText() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    /** Called after every click and every state change made with a notification. */
    std::function<void()> onToggle;

private:
    void clickCallback();

    juce::Image image;
    HelpLabelHolder* helpLabel;
    int type = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QEPPresetToggleButton)
};
