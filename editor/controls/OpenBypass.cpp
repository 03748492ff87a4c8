/*
 * Draws the bypass logo from a strip of three stacked cells: the top cell while the pointer is
 * over it, the bottom cell otherwise. It writes its help text on enter and clears it on exit, and
 * a mouse release sets the bypass parameter to 1.
 */
#include "OpenBypass.h"

#include "content/EditorIds.h"
#include "OxalImages.h"

OpenBypass::OpenBypass (ParameterManager* manager, const juce::String& bypassParameterId,
                        HelpLabelHolder* helpLabelHolder, const juce::String& helpTextToShow)
    : paramId (bypassParameterId)
    , parameterManager (manager)
    , helpLabel (helpLabelHolder)
    , helpText (helpTextToShow)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);

    // ImageCache hands back the cached image on later loads of the same data, so several instances
    // do not decode the PNG again.
    image = juce::ImageCache::getFromMemory (OxalImages::bypass_button_png,
                                             OxalImages::bypass_button_pngSize);
    // Three cells stacked; cell 1 is never shown.
    const int cellHeight = image.getHeight() / 3;
    // Integer division: if the height is not a multiple of three, the leftover bottom rows belong
    // to no cell.
    hoverCell = image.getClippedImage ({0, 0, image.getWidth(), cellHeight});
    restingCell = image.getClippedImage ({0, cellHeight * 2, image.getWidth(), cellHeight});

    getProperties().set (COMPONENT_PARAM_ID, paramId);
}

void OpenBypass::paint (juce::Graphics& g)
{
    // setRepaintsOnMouseActivity makes entering and leaving repaint, which swaps the cell.
    // isMouseOver(false) ignores children.
    g.drawImage (isMouseOver (false) ? hoverCell : restingCell, getLocalBounds().toFloat(),
                 juce::RectanglePlacement::centred);
}

void OpenBypass::mouseUp (const juce::MouseEvent&)
{
    // 1 switches bypass on. With no manager the release does nothing.
    if (parameterManager != nullptr)
        parameterManager->setParameterValue (paramId, 1.0f);
}

void OpenBypass::mouseEnter (const juce::MouseEvent&)
{
    writeHelpText (helpLabel, helpText);
}

void OpenBypass::mouseExit (const juce::MouseEvent&)
{
    writeHelpText (helpLabel, {});
}
