/*
 * Implements the preset bar's icon push button. It loads its icon by type, paints through
 * PresetIcons with its hover flag, and writes or clears its help text as the mouse enters and
 * leaves.
 */
#include "QEPPresetButton.h"

#include "presets/PresetIcons.h"

QEPPresetButton::QEPPresetButton (HelpLabelHolder* helpLabelHolder, const juce::String& text)
    : helpLabel (helpLabelHolder)
    , helpText (text)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void QEPPresetButton::setType (int type)
{
    // Only types 0 to 5 load an icon; any other type keeps the current image, which may be null.
    if (type >= PresetButtonType::previous && type <= PresetButtonType::saveAsDefault)
        image = PresetIcons::load (type);
}

void QEPPresetButton::paint (juce::Graphics& g)
{
    PresetIcons::drawCell (g, image, hovered, getLocalBounds().toFloat());
}

void QEPPresetButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
    writeHelpText (helpLabel, helpText);
}

void QEPPresetButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    writeHelpText (helpLabel, {});
}

// Acts on the press, for any mouse button; the release does nothing.
void QEPPresetButton::mouseDown (const juce::MouseEvent&)
{
    // The callback may be unset, in which case a press only repaints.
    if (onClick)
        onClick();

    repaint();
}
