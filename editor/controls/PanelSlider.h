#pragma once

#include "controls/HelpLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A thin horizontal slider of the bottom row: a yellow value line ending in a white dot.
    Writes its help text into one of the editor's help labels while hovered. */
class PanelSlider : public juce::Slider
{
public:
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle style, juce::Slider& slider) override;
    };

    /** helpLabel is the editor's owning pointer of the label; it is never owned here. */
    PanelSlider (HelpLabelHolder* helpLabel, const juce::String& helpText);
    ~PanelSlider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    SliderLookAndFeel lookAndFeel;
    HelpLabelHolder* helpLabel;
    juce::String helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSlider)
};
