/*
 * Paints a disc whose radial glow and white highlight widen and grow more opaque with the output
 * level; amount and mix are ignored. Both gradients are faded by the square root of the level.
 * drawsNothing reports readings at which even a fully opaque colour would round to transparent.
 */
#include "GradientGraphComponent.h"

#include <cmath>

GradientGraphComponent::GradientGraphComponent (DataSource* source)
    : GradientMeteringComponentContinuous (source)
{
}

namespace
{
// A level of 0.25 gives a strength of 0.5.
double discStrength (float level)
{
    return std::pow (level, 0.5);
}
} // namespace

bool GradientGraphComponent::drawsNothing (float level, float, float) const
{
    // The disc's most opaque colours are fully opaque before the strength scales them.
    return juce::Colours::white.withMultipliedAlpha (static_cast<float> (discStrength (level)))
        .isTransparent();
}

void GradientGraphComponent::drawMeter (juce::Graphics& g, float level, float, float)
{
    // Static, so the colours are built once and shared by every instance.
    static const auto inner = juce::Colour::fromString ("fff8ff8c").withMultipliedBrightness (0.9f);
    static const auto outer = juce::Colour::fromString ("ffff6da7");

    const int w = getWidth();
    const int h = getHeight();
    const double strength = discStrength (level);

    // The gradient is centred on the exact middle, the disc on whole pixels: for an odd
    // width the two differ by half a pixel.
    const juce::Point<float> centre (w * 0.5f, h * 0.5f);
    // The rim lies on the disc's left edge, so the gradient's radius is half the height. For 300 x
    // 100 the centre is at 150 and the rim at 100.
    const juce::Point<float> rim (static_cast<float> (w / 2) - h * 0.5f, h * 0.5f);
    const auto clear = juce::Colours::transparentWhite;

    juce::ColourGradient glow (clear, centre, clear, rim, true);
    glow.addColour (0.0, inner);
    // At a level of 0.5 the inner colour holds out to a quarter of the radius. The outer stop, at
    // alpha 64, sits at 0.7 and fades out by the rim.
    glow.addColour (level * 0.5, inner);
    glow.addColour (level * 0.4 + 0.5, outer.withAlpha (static_cast<juce::uint8> (64)));
    glow.addColour (1.0, outer.withAlpha (static_cast<juce::uint8> (0)));
    glow.multiplyOpacity (static_cast<float> (strength));

    juce::ColourGradient highlight (clear, centre, clear, rim, true);
    highlight.addColour (0.0, juce::Colours::white);
    highlight.addColour (level * 0.5,
                         juce::Colours::white.withAlpha (static_cast<juce::uint8> (0)));
    highlight.multiplyOpacity (static_cast<float> (strength));

    const auto scale = static_cast<float> (static_cast<float> (strength) * 0.5 + 0.5);
    g.addTransform (juce::AffineTransform::scale (scale, scale, w * 0.5f, h * 0.5f));
    g.resetToDefaultState();

    const juce::Rectangle<float> disc (static_cast<float> (w / 2) - h * 0.5f, 0.0f,
                                       static_cast<float> (h), static_cast<float> (h));
    // The highlight is filled second so it lies over the glow.
    g.setGradientFill (glow);
    g.fillEllipse (disc);
    g.setGradientFill (highlight);
    g.fillEllipse (disc);
}
