#pragma once

#include "SystemFonts.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A typeface that draws names in any script: the characters its own face has are drawn by
    that face exactly as the face alone draws them, and the others by installed faces that
    have them (SystemFonts), scaled to the same em. A letter followed by a combining accent is
    drawn as the one composed letter wherever a face has it, and invisible format characters
    the face lacks take no room. Where the platform cannot tell which characters a face has,
    the face is used alone. */
class FallbackTypeface : public juce::Typeface
{
public:
    /** The embedded face made from these font file bytes, with fallback. */
    static juce::Typeface::Ptr withFallback (juce::Typeface::Ptr face, const void* fontData,
                                             size_t fontDataSize);

    /** The font on its typeface with fallback, at the same height: for an installed face,
        such as the framework's default font. */
    static juce::Font withFallback (const juce::Font& font);

    /** Looks for the installed faces that the text needs, which takes a while the first time
        a script is seen, so that painting it finds them at once. Call it where the text is
        set; nothing happens for a font without fallback. */
    static void prepare (const juce::Font& font, const juce::String& text);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                            juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;
    bool isHinted() const override;

private:
    FallbackTypeface (juce::Typeface::Ptr face, const SystemFonts::FaceInfo& info);

    static juce::Typeface::Ptr wrap (juce::Typeface::Ptr face, const SystemFonts::FaceInfo& info);

    /** Which face draws each character of the text, and as which character. */
    struct Slot
    {
        juce::juce_wchar character;
        int face;
    };
    std::vector<Slot> plan (const juce::String& text) const;

    static bool ownFaceOnly (const std::vector<Slot>& slots);

    bool hasOwn (juce::juce_wchar character) const;

    /** The installed face of this number, and the factor from its em to the own face's. */
    juce::Typeface::Ptr installedFace (int number, float& scale) const;

    juce::Typeface::Ptr face;
    SystemFonts::FaceInfo info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
