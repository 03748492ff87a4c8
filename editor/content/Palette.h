#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours that recur across the editor's parts. */
namespace Palette
{
inline const juce::Colour black{0xff000000};
inline const juce::Colour textGrey{0xffc7c7c7};
/** Help texts, the preset name and the tweak panel's hairlines. */
inline const juce::Colour lightGrey{0xffc8c8c8};
inline const juce::Colour highlightYellow{0xfffdfb97};
inline const juce::Colour darkFill{0xff393939};
inline const juce::Colour outlineGrey{0xff606060};
} // namespace Palette
