#pragma once

#include "controls/HelpLabel.h"
#include "ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The logo at the top left, which is also the bypass switch: releasing any mouse button
    after a press on it switches bypass on. It shows its brightest cell at rest and its
    faintest while the mouse is over it. */
class OpenBypass : public juce::Component
{
public:
    /** helpLabelHolder points at the editor's owning pointer of the label to write into;
        the label itself may not exist yet. */
    OpenBypass (ParameterManager* manager, const juce::String& bypassParameterId,
                HelpLabelHolder* helpLabelHolder, const juce::String& helpText);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    juce::String paramId;
    ParameterManager* parameterManager;
    HelpLabelHolder* helpLabel;
    juce::String helpText;
    juce::Image image;

private:
    // Cut out once: the OpenGL renderer keeps one texture per image object.
    juce::Image hoverCell, restingCell;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenBypass)
};
