/*
 * Implements the preset bar's icon toggle. Its type picks both the icon and the state text, and
 * the icon is lit while the toggle is on. Hovering and every click write the state text into the
 * help label.
 */
#include "QEPPresetToggleButton.h"

#include "presets/PresetIcons.h"

QEPPresetToggleButton::QEPPresetToggleButton (HelpLabelHolder* helpLabelHolder)
    : juce::ToggleButton (juce::String())
    , helpLabel (helpLabelHolder)
{
    // Owners must use onToggle, because replacing onClick would skip both the help text and
    // onToggle.
    onClick = [this] { clickCallback(); };
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void QEPPresetToggleButton::setType (int newType)
{
    // The type is stored even when it is out of range; getStateText then returns empty text and no
    // icon is loaded.
    type = newType;

    if (type == PresetButtonType::tooltips || type == PresetButtonType::solo)
        image = PresetIcons::load (type);
}

juce::String QEPPresetToggleButton::getStateText() const
{
    const auto on = getToggleState();

    if (type == PresetButtonType::solo)
        return on ? "solo on" : "solo off";

    if (type == PresetButtonType::tooltips)
        return on ? "tooltips on" : "tooltips off";

    return {};
}

void QEPPresetToggleButton::paint (juce::Graphics& g)
{
    PresetIcons::drawCell (g, image, getToggleState(), getLocalBounds().toFloat());
}

void QEPPresetToggleButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::ToggleButton::mouseEnter (event);
    repaint();
    writeHelpText (helpLabel, getStateText());
}

void QEPPresetToggleButton::mouseExit (const juce::MouseEvent& event)
{
    juce::ToggleButton::mouseExit (event);
    repaint();
    writeHelpText (helpLabel, {});
}

void QEPPresetToggleButton::clickCallback()
{
    // The toggle state has already flipped by the time onClick runs, so the text names the new
    // state.
    writeHelpText (helpLabel, getStateText());

    if (onToggle)
        onToggle();
}
