#pragma once

#include <juce_graphics/juce_graphics.h>

namespace PresetIcons
{
/** The three-cell picture of a preset-bar button type (0 to 7); a null image for any
    other type. Cells are stacked top to bottom: grey, yellow, and an unused third. */
juce::Image load (int type);

/** The cell of the picture shown in the given state: yellow when lit, else grey. */
juce::Rectangle<int> cellFor (const juce::Image& picture, bool lit);

/** Draws that cell fitted into the bounds, centred; draws nothing for a null picture. */
void drawCell (juce::Graphics& g, const juce::Image& picture, bool lit,
               juce::Rectangle<float> bounds);
} // namespace PresetIcons
