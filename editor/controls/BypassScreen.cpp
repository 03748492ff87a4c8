/*
 * Paints the bypass overlay picture centred in its bounds with the version line beneath it. A
 * mouse release switches bypass off through the parameter manager.
 */
#include "BypassScreen.h"

#include "content/EditorIds.h"
#include "content/EmbeddedFonts.h"

namespace
{
// The plug-in's version as the host sees it.
const char* const versionText = "1.0.1";
} // namespace

BypassScreen::BypassScreen (ParameterManager* manager, const juce::String& bypassParameterId,
                            juce::Image overlayImage)
    : paramId (bypassParameterId)
    , font (juce::Font (EmbeddedFonts::createBypassTypeface()).withHeight (10.0f))
    , image (std::move (overlayImage))
    , parameterManager (manager)
{
    getProperties().set (COMPONENT_PARAM_ID, paramId);
}

void BypassScreen::paint (juce::Graphics& g)
{
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);

    g.setFont (font);
    g.setColour (juce::Colour (0xff777777));
    // The text box is as large as the component but starts versionOffset px lower, so centred text
    // lands that far below the centre. At most one line is drawn.
    g.drawFittedText ("v" + juce::String (versionText), 0, versionOffset, getWidth(), getHeight(),
                      juce::Justification::centred, 1);
}

void BypassScreen::mouseUp (const juce::MouseEvent&)
{
    // 0 switches bypass off. With no manager the release does nothing.
    if (parameterManager != nullptr)
        parameterManager->setParameterValue (paramId, 0.0f);
}
