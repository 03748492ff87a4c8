/*
 * Checks the tooltip table's size and a few entries, and checks that both embedded fonts load as
 * usable typefaces.
 */
#include "EmbeddedFonts.h"
#include "OxalFonts.h"
#include "TooltipTexts.h"

#include <gtest/gtest.h>

TEST (TooltipTexts, HoldsTheHelpTextOfEveryControlKey)
{
    EXPECT_EQ (tooltipTexts.size(), 21u);
    EXPECT_EQ (getTooltipText ("reset"), "reset to default");
    EXPECT_EQ (getTooltipText ("prev"), "previous preset");
    // An unknown key yields an empty string rather than failing.
    EXPECT_EQ (getTooltipText ("no such key"), "");
}

TEST (TooltipTexts, TheTiltTextKeepsItsTypographicApostrophe)
{
    const auto tilt = getTooltipText ("tilt");

    EXPECT_EQ (tilt.length(), 64);
    // Index 20 is the apostrophe, which must stay U+2019 and not become a plain ASCII quote.
    EXPECT_EQ (tilt[20], static_cast<juce::juce_wchar> (0x2019));
    EXPECT_TRUE (tilt.startsWith ("tilts the compressor"));
    EXPECT_TRUE (tilt.endsWith ("s focus towards the low or high frequencies"));
}

TEST (EmbeddedFonts, TheTextFontIsARegularOpenTypeFontWithCffOutlines)
{
    // The "OTTO" tag at the start marks an OpenType font with CFF outlines.
    EXPECT_EQ (juce::String (OxalFonts::InterRegular_otf, 4), "OTTO");

    const auto typeface = EmbeddedFonts::createTextTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Inter");
    EXPECT_EQ (typeface->getStyle(), "Regular");

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions ("a", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    juce::Path outline;
    typeface->getOutlineForGlyph (glyphs[0], outline);
    // A non-empty outline for "a" shows that glyph shapes, and not just names, come out of the
    // font data.
    EXPECT_FALSE (outline.isEmpty());

    const auto font = EmbeddedFonts::makeTextFont (14.0f);
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_GT (font.getStringWidthFloat ("oversampling"), 40.0f);
}

TEST (EmbeddedFonts, TheBypassFontIsARegularTrueTypeFont)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (OxalFonts::OpenSansRegular_ttf);
    // Version 0x00010000 at the start marks an sfnt font with TrueType outlines.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes), 0x00010000u);

    const auto typeface = EmbeddedFonts::createBypassTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Open Sans");
    EXPECT_EQ (typeface->getStyle(), "Regular");
}
