#pragma once

// Stand-in until the editor window's branch is merged; goes then.
#include <juce_graphics/juce_graphics.h>

namespace EmbeddedFonts
{
juce::Typeface::Ptr createBypassTypeface();
}
