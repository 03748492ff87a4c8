#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two fonts compiled into the plug-in. Each call makes a new typeface from the
    embedded bytes, so make them while building components, never while painting. */
namespace EmbeddedFonts
{
/** Regular sans-serif OpenType (CFF outlines): every label and text of the editor. */
juce::Typeface::Ptr createTextTypeface();
/** Regular sans-serif TrueType: the version text of the bypass screen. */
juce::Typeface::Ptr createBypassTypeface();

/** The text font on a new typeface that draws the characters it lacks with installed faces
    (FallbackTypeface): the preset names, which may be in any script. */
juce::Typeface::Ptr createTextTypefaceWithFallback();

/** A font on a new typeface of the text font, at the given height. */
juce::Font makeTextFont (float height);
} // namespace EmbeddedFonts
