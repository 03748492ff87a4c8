#pragma once

#include <juce_graphics/juce_graphics.h>

namespace EditorFonts
{
/** A typeface made from the embedded text font. */
juce::Typeface::Ptr makeTextTypeface();
} // namespace EditorFonts
