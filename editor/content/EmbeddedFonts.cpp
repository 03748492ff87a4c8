/*
 * Turns the font files compiled into the plug-in into typefaces and fonts, making a new typeface
 * from the embedded bytes on every call.
 */
#include "EmbeddedFonts.h"

#include "FallbackTypeface.h"
#include "OxalFonts.h"

namespace EmbeddedFonts
{
juce::Typeface::Ptr createTextTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (
        OxalFonts::InterRegular_otf, static_cast<size_t> (OxalFonts::InterRegular_otfSize));
}

juce::Typeface::Ptr createBypassTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (
        OxalFonts::OpenSansRegular_ttf, static_cast<size_t> (OxalFonts::OpenSansRegular_ttfSize));
}

juce::Typeface::Ptr createTextTypefaceWithFallback()
{
    // The embedded bytes are passed again so that FallbackTypeface can read which characters the
    // text font itself has.
    return FallbackTypeface::withFallback (createTextTypeface(), OxalFonts::InterRegular_otf,
                                           static_cast<size_t> (OxalFonts::InterRegular_otfSize));
}

juce::Font makeTextFont (float height)
{
    return juce::Font (createTextTypeface()).withHeight (height);
}
} // namespace EmbeddedFonts
