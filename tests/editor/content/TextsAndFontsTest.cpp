#include "content/DisplayText.h"
#include "content/EmbeddedFonts.h"
#include "content/TooltipTexts.h"
#include "OxalFonts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

TEST (TooltipTexts, HoldsTheHelpTextOfEveryControlKey)
{
    EXPECT_EQ (tooltipTexts.size(), 21u);
    EXPECT_EQ (getTooltipText ("reset"), "reset to default");
    EXPECT_EQ (getTooltipText ("prev"), "previous preset");
    EXPECT_EQ (getTooltipText ("no such key"), "");
}

TEST (TooltipTexts, TheTiltTextKeepsItsTypographicApostrophe)
{
    const auto tilt = getTooltipText ("tilt");

    EXPECT_EQ (tilt.length(), 64);
    EXPECT_EQ (tilt[20], static_cast<juce::juce_wchar> (0x2019));
    EXPECT_TRUE (tilt.startsWith ("tilts the compressor"));
    EXPECT_TRUE (tilt.endsWith ("s focus towards the low or high frequencies"));
}

TEST (EmbeddedFonts, TheTextFontIsARegularOpenTypeFontWithCffOutlines)
{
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
    EXPECT_FALSE (outline.isEmpty());

    const auto font = EmbeddedFonts::makeTextFont (14.0f);
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_GT (font.getStringWidthFloat ("oversampling"), 40.0f);
}

TEST (EmbeddedFonts, TheBypassFontIsARegularTrueTypeFont)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (OxalFonts::OpenSansRegular_ttf);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes), 0x00010000u);

    const auto typeface = EmbeddedFonts::createBypassTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Open Sans");
    EXPECT_EQ (typeface->getStyle(), "Regular");
}

namespace
{
/** Puts the process in the "C" locale, which lowers only A to Z, as hosts and Windows
    leave it; the old locale comes back afterwards. */
struct InTheCLocale
{
    InTheCLocale() { std::setlocale (LC_ALL, "C"); }
    ~InTheCLocale() { std::setlocale (LC_ALL, old.toRawUTF8()); }
    juce::String old{std::setlocale (LC_ALL, nullptr)};
};
} // namespace

TEST (DisplayText, LowersEveryScriptWhateverTheLocale)
{
    const InTheCLocale cLocale;
    ASSERT_EQ (std::towlower (0xDC), 0xDC) << "the C locale should lower only A to Z";

    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\u00DCber", L"\u00FCber"},
        {L"\u00C9T\u00C9", L"\u00E9t\u00E9"},
        {L"\u0391\u0392\u0393", L"\u03B1\u03B2\u03B3"},
        {L"\u041F\u0420\u0415\u0421\u0415\u0422", L"\u043F\u0440\u0435\u0441\u0435\u0442"},
        {L"\u0141\u00D3D\u0179 \u0178", L"\u0142\u00F3d\u017A \u00FF"},
        // The dotted capital I has one lower-case letter of its own.
        {L"\u0130stanbul", L"istanbul"},
        {L"Warm GLUE 2 \u00DF \u00D7 \U0001F3B8", L"warm glue 2 \u00DF \u00D7 \U0001F3B8"},
    };
    for (const auto& [upper, lower] : cases)
        EXPECT_EQ (DisplayText::toLowerCase (upper), juce::String (lower)) << juce::String (upper);
}

TEST (DisplayText, LowersEachCharacterAsAUnicodeLocaleDoes)
{
    auto* unicode = newlocale (LC_ALL_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
    if (unicode == static_cast<locale_t> (nullptr))
        GTEST_SKIP() << "no C.UTF-8 locale to compare with";

    int differing = 0;
    for (juce::juce_wchar c = 1; c < 0x110000; ++c)
    {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;

        const auto expected =
            static_cast<juce::juce_wchar> (towlower_l (static_cast<wint_t> (c), unicode));
        const auto lowered = DisplayText::toLowerCase (juce::String::charToString (c));
        if (lowered.length() != 1 || lowered[0] != expected)
        {
            EXPECT_LT (++differing, 5) << std::hex << "U+" << c;
        }
    }
    freelocale (unicode);
    EXPECT_EQ (differing, 0);
}
