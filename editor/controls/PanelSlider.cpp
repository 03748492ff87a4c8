/*
 * Draws the bottom-row slider as a yellow line that runs from the track start, or from the minimum
 * thumb, to the value, and ends in a white dot. It also writes the slider's help text into the
 * shared help label while the mouse is over it. The look-and-feel is a member, set in the
 * constructor and cleared in the destructor, because it is destroyed before the Slider base that
 * refers to it.
 */
#include "PanelSlider.h"

#include "content/Palette.h"
#include "controls/HelpLabel.h"

namespace
{
// LinearBar counts as horizontal, so its line runs along the vertical centre like a plain
// horizontal slider.
bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
           style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

bool isTwoValueStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
}

bool isThreeValueStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
}
} // namespace

void PanelSlider::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width,
                                                       int height, float sliderPos,
                                                       float minSliderPos, float maxSliderPos,
                                                       juce::Slider::SliderStyle style,
                                                       juce::Slider& slider)
{
    const bool horizontal = isHorizontalStyle (style);
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width);
    const auto fh = static_cast<float> (height);

    // The line is 15% of the cross dimension, capped at 3. For example, a height of 12 gives 1.8,
    // and a height of 40 gives 6, which is capped to 3.
    const float trackWidth = juce::jmin (3.0f, horizontal ? fh * 0.15f : fw * 0.15f);

    // Horizontal tracks start at the left edge at mid-height. Vertical tracks start at the bottom
    // at mid-width, so they fill upwards.
    const juce::Point<float> startPoint (horizontal ? fx : fx + fw * 0.5f,
                                         horizontal ? fy + fh * 0.5f : fy + fh);

    juce::Point<float> minPoint, maxPoint, thumbPoint;
    const bool twoOrThreeValues = isTwoValueStyle (style) || isThreeValueStyle (style);

    if (twoOrThreeValues)
    {
        // These points take no offset, as the framework's own drawing does.
        minPoint = horizontal ? juce::Point<float> (minSliderPos, fh * 0.5f)
                              : juce::Point<float> (fw * 0.5f, minSliderPos);
        if (isThreeValueStyle (style))
            thumbPoint = horizontal ? juce::Point<float> (sliderPos, fh * 0.5f)
                                    : juce::Point<float> (fw * 0.5f, sliderPos);
        maxPoint = horizontal ? juce::Point<float> (maxSliderPos, fh * 0.5f)
                              : juce::Point<float> (fw * 0.5f, maxSliderPos);
    }
    else
    {
        minPoint = startPoint;
        // A single-value slider draws from the track start to sliderPos on the centre line.
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f)
                              : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    // A three-value slider ends its line and dot at the middle thumb. A two-value slider ends them
    // at the maximum thumb.
    const auto endPoint = isThreeValueStyle (style) ? thumbPoint : maxPoint;
    // The thumb radius is used as the dot's full width and height.
    const auto thumbSize = static_cast<float> (getSliderThumbRadius (slider));

    juce::Path valueLine;
    valueLine.startNewSubPath (minPoint);
    valueLine.lineTo (endPoint);
    g.setColour (Palette::highlightYellow);
    g.strokePath (valueLine,
                  {trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});

    // The dot is drawn after the line, so it covers the line's rounded end.
    g.setColour (juce::Colour (0xffffffff));
    g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (endPoint));
}

PanelSlider::PanelSlider (HelpLabelHolder* label, const juce::String& text)
    : helpLabel (label)
    , helpText (text)
{
    setLookAndFeel (&lookAndFeel);
}

PanelSlider::~PanelSlider()
{
    setLookAndFeel (nullptr);
}

void PanelSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    // The base call comes first so the slider's own hover handling still runs.
    writeHelpText (helpLabel, helpText);
}

void PanelSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    // Writing empty text on exit takes this slider's help text away.
    writeHelpText (helpLabel, {});
}
