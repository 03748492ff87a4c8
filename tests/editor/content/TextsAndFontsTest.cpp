/*
 * Checks the text resources and the font handling of the editor: the tooltip table, the two
 * embedded typefaces, a lower-casing that ignores the process locale, and a fallback typeface. The
 * fallback typeface must match its base font exactly for text the font covers, and draw other text
 * with installed faces. Images drawn with paintFittedText are compared with samePixels and hasInk,
 * and UTF-8 literals go through utf8.
 */
#include "content/DisplayText.h"
#include "content/EmbeddedFonts.h"
#include "content/FallbackTypeface.h"
#include "content/TooltipTexts.h"
#include "OxalFonts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

TEST (TooltipTexts, HoldsTheHelpTextOfEveryControlKey)
{
    // The table holds 21 keys, and an unknown key gives an empty string instead of failing.
    EXPECT_EQ (tooltipTexts.size(), 21u);
    EXPECT_EQ (getTooltipText ("reset"), "reset to default");
    EXPECT_EQ (getTooltipText ("prev"), "previous preset");
    EXPECT_EQ (getTooltipText ("no such key"), "");
}

TEST (TooltipTexts, TheTiltTextKeepsItsTypographicApostrophe)
{
    const auto tilt = getTooltipText ("tilt");

    // The prefix before the checked character is 20 characters and the suffix is 43, so 20 + 1 +
    // 43 gives the length of 64, and index 20 is the one character between them.
    EXPECT_EQ (tilt.length(), 64);
    EXPECT_EQ (tilt[20], static_cast<juce::juce_wchar> (0x2019));
    EXPECT_TRUE (tilt.startsWith ("tilts the compressor"));
    EXPECT_TRUE (tilt.endsWith ("s focus towards the low or high frequencies"));
}

TEST (EmbeddedFonts, TheTextFontIsARegularOpenTypeFontWithCffOutlines)
{
    // The first four bytes of the embedded data are checked as text.
    EXPECT_EQ (juce::String (OxalFonts::InterRegular_otf, 4), "OTTO");

    const auto typeface = EmbeddedFonts::createTextTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Inter");
    EXPECT_EQ (typeface->getStyle(), "Regular");

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // One glyph for "a" with a non-empty outline shows that outlines are really read from the
    // data. The width check on the made font shows that real advances are used.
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
    // The header is read big-endian, as the font format stores it.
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
    // Member initialisers run before the constructor body, so old captures the previous locale
    // before it is replaced. It is copied into a String because a later setlocale call may
    // overwrite the buffer that setlocale returns.
    InTheCLocale() { std::setlocale (LC_ALL, "C"); }
    ~InTheCLocale() { std::setlocale (LC_ALL, old.toRawUTF8()); }
    juce::String old{std::setlocale (LC_ALL, nullptr)};
};
} // namespace

TEST (DisplayText, LowersEveryScriptWhateverTheLocale)
{
    const InTheCLocale cLocale;
    // A code point outside A to Z comes back unchanged, which shows the C locale is in effect, so
    // DisplayText cannot be getting its results from the process locale.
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
    // On failure, the input string is printed with the message.
    for (const auto& [upper, lower] : cases)
        EXPECT_EQ (DisplayText::toLowerCase (upper), juce::String (lower)) << juce::String (upper);
}

TEST (DisplayText, LowersEachCharacterAsAUnicodeLocaleDoes)
{
    // POSIX newlocale gives a locale object separate from the process locale. The test is skipped
    // on systems without C.UTF-8.
    auto* unicode = newlocale (LC_ALL_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
    if (unicode == static_cast<locale_t> (nullptr))
        GTEST_SKIP() << "no C.UTF-8 locale to compare with";

    int differing = 0;
    // Every code point from 1 to 0x10FFFF is tried, and surrogates are skipped because they are
    // not characters on their own. A result must be a single character equal to towlower_l's.
    for (juce::juce_wchar c = 1; c < 0x110000; ++c)
    {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;

        const auto expected =
            static_cast<juce::juce_wchar> (towlower_l (static_cast<wint_t> (c), unicode));
        const auto lowered = DisplayText::toLowerCase (juce::String::charToString (c));
        if (lowered.length() != 1 || lowered[0] != expected)
        {
            // Every mismatch is counted. This expectation only prints code points from the fifth
            // mismatch on, while the final check fails on any mismatch at all.
            EXPECT_LT (++differing, 5) << std::hex << "U+" << c;
        }
    }
    // The locale is freed before the last check. The skip path returns before any locale exists.
    freelocale (unicode);
    EXPECT_EQ (differing, 0);
}

namespace
{
juce::String utf8 (const char* text)
{
    // Wraps the bytes as UTF-8, so multi-byte sequences are read as single characters.
    return juce::String (juce::CharPointer_UTF8 (text));
}

/** The text as the preset bar and browser draw theirs, white on transparent. */
juce::Image paintFittedText (const juce::Font& font, const juce::String& text)
{
    // A transparent 300 by 24 image, with white text drawn on one line, left-aligned and centred
    // vertically.
    juce::Image image (juce::Image::ARGB, 300, 24, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawFittedText (text, 0, 0, image.getWidth(), image.getHeight(),
                      juce::Justification::centredLeft, 1, 0.0f);
    return image;
}

// Compares every pixel and returns at the first difference. The second image must be at least as
// large as the first, which holds for two images from paintFittedText.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// True as soon as any pixel has non-zero alpha.
bool hasInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}
} // namespace

TEST (FallbackTypeface, DrawsEveryTextItsFontHasExactlyAsTheFontAlone)
{
    // The long name is "very long name " eight times with the final space trimmed, 119 characters
    // in all. The last entry covers ASCII punctuation and the digits.
    juce::StringArray texts{"default preset",
                            "warm glue",
                            "- factory presets",
                            "oversampling",
                            "+12.5dB 100% 4:1 20.0kHz 1x 2x 4x",
                            utf8 ("\xc3\xa4pfel \xc3\xbc"
                                  "ber caf\xc3\xa9 \xc3\xa5 \xc3\xb8 \xc3\x9f \xc5\x82\xc3\xb3"
                                  "d\xc5\xba"),
                            utf8 ("\xce\xb6\xce\xb5\xcf\x8d\xcf\x82 \xd0\xb6\xd1\x83\xd0\xba "
                                  "\xe2\x80\x94 \xe2\x80\x99 \xe2\x80\xa6"),
                            juce::String::repeatedString ("very long name ", 8).trimEnd(),
                            " !\"#$&'()*,-./:;<=>?@[\\]^_`{|}~ 0123456789"};
    // Every tooltip text is added as well.
    for (const auto& [key, text] : tooltipTexts)
        texts.add (utf8 (text.c_str()));

    const juce::Font plainText (EmbeddedFonts::createTextTypeface());
    const juce::Font fallbackText (EmbeddedFonts::createTextTypefaceWithFallback());
    const auto fallbackDefault = FallbackTypeface::withFallback (juce::Font());
    // These casts show that the fonts really carry the wrapper, so the comparison does not set a
    // font against itself.
    ASSERT_NE (dynamic_cast<FallbackTypeface*> (fallbackText.getTypefacePtr().get()), nullptr);
    ASSERT_NE (dynamic_cast<FallbackTypeface*> (fallbackDefault.getTypefacePtr().get()), nullptr);

    // Pairs of base font and wrapped font at point height 11, heights 14 and 16, and the default
    // font at point height 10.
    const std::pair<juce::Font, juce::Font> fonts[] = {
        {plainText.withPointHeight (11.0f), fallbackText.withPointHeight (11.0f)},
        {plainText.withHeight (14.0f), fallbackText.withHeight (14.0f)},
        {plainText.withHeight (16.0f), fallbackText.withHeight (16.0f)},
        {juce::Font().withPointHeight (10.0f), fallbackDefault.withPointHeight (10.0f)}};

    for (const auto& [plain, withFallback] : fonts)
    {
        for (const auto& text : texts)
        {
            // Both width and pixels must match exactly, so the wrapper may change no metric or
            // rendering for text its font covers.
            EXPECT_EQ (plain.getStringWidthFloat (text), withFallback.getStringWidthFloat (text));
            EXPECT_TRUE (
                samePixels (paintFittedText (plain, text), paintFittedText (withFallback, text)))
                << text << " at " << plain.getHeight();
        }
    }
}

TEST (FallbackTypeface, DrawsOtherScriptsWithInstalledFacesAndComposesAccents)
{
    const juce::Font plainText (EmbeddedFonts::createTextTypeface());
    const juce::Font fallbackText (EmbeddedFonts::createTextTypefaceWithFallback());

    for (const auto& [plain, withFallback] :
         {std::pair (plainText.withPointHeight (11.0f), fallbackText.withPointHeight (11.0f)),
          std::pair (juce::Font().withPointHeight (10.0f),
                     FallbackTypeface::withFallback (juce::Font()).withPointHeight (10.0f))})
    {
        const auto at = "at " + juce::String (plain.getHeight());

        // The installed faces come from fonts-wqy-microhei and fonts-symbola (scripts/deps.sh).
        const juce::String names[] = {
            utf8 ("\xe4\xb8\xad\xe5\x9b\xbd"), utf8 ("\xe6\x97\xa5\xe6\x9c\xac"),
            utf8 ("\xed\x95\x9c\xea\xb5\xad"), utf8 ("\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb9")};
        std::vector<juce::Image> drawn;
        for (const auto& name : names)
        {
            // prepare is called with each text before that text is painted or measured.
            FallbackTypeface::prepare (withFallback, name);
            drawn.push_back (paintFittedText (withFallback, name));
            EXPECT_TRUE (hasInk (drawn.back())) << name << at;
            // The font alone draws two empty boxes, the same for every name.
            EXPECT_FALSE (samePixels (drawn.back(), paintFittedText (plain, name))) << name << at;
            EXPECT_GT (withFallback.getStringWidthFloat (name), 0.0f);
        }
        // Each pair of names must draw differently, so each one got glyphs of its own and not a
        // shared placeholder.
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE (samePixels (drawn[i], drawn[j])) << names[i] << names[j] << at;

        // A letter and a combining accent are the one accented letter; a variation selector
        // the font lacks takes no room.
        const std::pair<const char*, const char*> sameAs[] = {
            {"cafe\xcc\x81", "caf\xc3\xa9"},
            {"E\xcc\x81t\xc3\xa9 a\xcc\x8a", "\xc3\x89t\xc3\xa9 \xc3\xa5"},
            {"\xe1\xba\xa1\xcc\x82", "\xe1\xba\xad"},
            {"\xe2\x80\x94\xef\xb8\x8f x", "\xe2\x80\x94 x"}};
        // The written form is drawn with the wrapper and the composed form with the base font, and
        // the pixels must agree.
        for (const auto& [written, composed] : sameAs)
            EXPECT_TRUE (samePixels (paintFittedText (withFallback, utf8 (written)),
                                     paintFittedText (plain, utf8 (composed))))
                << utf8 (written) << at;
    }
}
