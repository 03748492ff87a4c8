/*
 * Implements the animated rotary control. The attachment keeps the slider and the parameter in
 * step, and each value change moves the value layer to the parameter's normalised value. Hovering
 * brightens the background and shows the label and value in the title label and the help text in
 * the help label. Both animation layers fill the slider and ignore the mouse, so drags reach the
 * slider itself.
 */
#include "LottieSmoothSlider.h"

#include "content/EditorIds.h"
#include "controls/HelpLabel.h"

namespace
{
constexpr float restingBackgroundAlpha = 0.5f;
constexpr float hoveredBackgroundAlpha = 1.0f;
// 250 pixels for the full range by default; the panel's controls take 200.
constexpr double dragSensitivityFactor = 0.8;
} // namespace

LottieSmoothSlider::LottieSmoothSlider (
    juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::String& label,
    HelpLabelHolder* titleLabelHolder, HelpLabelHolder* helpLabelHolder,
    const juce::String& valueJson, const juce::String& title, const juce::String& help,
    RLottieManager* lottieManager, ParameterManager* manager, const juce::String& backgroundJson)
    : attachment (state, id, *this)
    , groupTitle (title)
    , helpText (help)
    , labelText (label)
    , titleLabel (titleLabelHolder)
    , helpLabel (helpLabelHolder)
    , paramId (id)
    , parameterManager (manager)
    , foreground (lottieManager)
    , background (lottieManager)
{
    setLookAndFeel (&lookAndFeel);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setMouseDragSensitivity ((int) (getMouseDragSensitivity() * dragSensitivityFactor));

    // This fires for user drags and for attachment updates coming from the parameter.
    onValueChange = [this] { handleValueChange(); };
    // Stores the parameter id on the component so that it can be read back from the component
    // later.
    getProperties().set (COMPONENT_PARAM_ID, paramId);

    foreground.setVisible (true);
    addAndMakeVisible (foreground);
    foreground.loadAnimation (valueJson);
    foreground.toBack();
    foreground.setInterceptsMouseClicks (false, false);

    background.setVisible (true);
    addAndMakeVisible (background);
    background.loadAnimation (backgroundJson);
    // The background is moved to the back after the foreground, so it ends up behind the value
    // layer.
    background.toBack();
    background.setInterceptsMouseClicks (false, false);
    background.setAlpha (restingBackgroundAlpha);

    // The attachment set the slider's value before onValueChange was assigned, so the value layer
    // is synced by hand here.
    foreground.setNormalisedPosition (getNormalisedValue());
    foreground.repaint();
}

LottieSmoothSlider::~LottieSmoothSlider()
{
    // The look-and-feel is a member and dies before the slider base.
    setLookAndFeel (nullptr);
}

void LottieSmoothSlider::setReversed()
{
    foreground.setReversed();
    background.setReversed();
    // Re-applying the position makes the reversal show at once instead of waiting for the next
    // value change.
    handleValueChange();
}

float LottieSmoothSlider::getNormalisedValue() const
{
    // This reads the parameter rather than the slider. A null manager, a null state or an unknown
    // id gives 0, which is the first frame.
    if (parameterManager != nullptr && parameterManager->valueTreeState != nullptr)
        if (auto* parameter = parameterManager->valueTreeState->getParameter (paramId))
            return parameter->getValue();

    return 0.0f;
}

void LottieSmoothSlider::handleValueChange()
{
    foreground.setNormalisedPosition (getNormalisedValue());

    // The value goes into the title only while this slider or a child is hovered or dragged, so
    // changes made elsewhere leave the group title in place.
    if (isMouseOverOrDragging (true))
        showValueInTitle();

    foreground.repaint();
}

void LottieSmoothSlider::showValueInTitle()
{
    // For example, a label "drive" and value text "3.0" give "drive 3.0".
    setTitleText (labelText + " " + getTextFromValue (getValue()));
}

void LottieSmoothSlider::setTitleText (const juce::String& text)
{
    writeHelpText (titleLabel, text);
}

void LottieSmoothSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    background.setAlpha (hoveredBackgroundAlpha);
    handleValueChange();
    showValueInTitle();
    writeHelpText (helpLabel, helpText);
}

void LottieSmoothSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    background.setAlpha (restingBackgroundAlpha);
    // Leaving restores the panel's group title.
    setTitleText (groupTitle);
    writeHelpText (helpLabel, {});
}

void LottieSmoothSlider::resized()
{
    juce::Slider::resized();
    // Setting both layers' bounds runs their resized, which sizes each animation's image.
    foreground.setBounds (getLocalBounds());
    background.setBounds (getLocalBounds());
}
