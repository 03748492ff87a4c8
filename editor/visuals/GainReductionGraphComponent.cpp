/*
 * Draws three concentric ellipse outlines around the component's centre. They fade in with the
 * square root of gain reduction times the square root of mix, and contract as gain reduction
 * grows. drawsNothing lets the base class treat a reading as settled once even the strongest ring
 * rounds to transparent.
 */
#include "GainReductionGraphComponent.h"

#include <cmath>

GainReductionGraphComponent::GainReductionGraphComponent (DataSource* source)
    : GainMeteringComponentContinuous (source)
    , ringColour (juce::Colours::white)
{
}

namespace
{
struct Ring
{
    float alpha;
    double exponent;
    float thickness;
};

// Each ring's scale is applied on top of the previous ones (resetting the graphics state
// keeps the transform), so the inner rings shrink faster than their exponents.
constexpr Ring rings[] = {{0.25f, 1.0, 1.0f}, {0.5f, 0.33, 2.0f}, {0.75f, 0.5, 3.0f}};
constexpr float strongestRingAlpha = rings[2].alpha;

// Multiplies the square roots of both inputs: a gain reduction of 0.25 at full mix gives a
// strength of 0.5.
float ringStrength (float gainReduction, float mix)
{
    return static_cast<float> (std::pow (gainReduction, 0.5)) *
           static_cast<float> (std::pow (mix, 0.5));
}
} // namespace

// Testing only the strongest ring is enough, because every other ring's alpha is lower.
bool GainReductionGraphComponent::drawsNothing (float gainReduction, float mix) const
{
    return ringColour.withAlpha (ringStrength (gainReduction, mix) * strongestRingAlpha)
        .isTransparent();
}

void GainReductionGraphComponent::drawMeter (juce::Graphics& g, float gainReduction, float mix)
{
    const float strength = ringStrength (gainReduction, mix);

    const int w = getWidth();
    const int h = getHeight();
    const int ringWidth = juce::jmax (w - 20, 0);
    const int ringHeight = juce::jmax (h - 20, 0);
    // A square of side ringHeight, centred horizontally and 10 pixels from the top. For 200 x 120
    // it is 50, 10, 100 x 100, centred on (100, 60), which is the pivot of the scaling below.
    const juce::Rectangle<float> square (
        static_cast<float> ((ringWidth * 0.5 + 10) - ringHeight * 0.5), 10.0f,
        static_cast<float> (ringHeight), static_cast<float> (ringHeight));

    // No reduction keeps the base at 1, so nothing shrinks; full reduction halves it.
    const double base = 1.0 - static_cast<double> (gainReduction * 0.5f);

    for (const auto& ring : rings)
    {
        // At a base of 0.5 the rings' own factors are 0.5, about 0.80 and about 0.71, before they
        // compound.
        const auto k = static_cast<float> (std::pow (base, ring.exponent));
        g.setColour (ringColour.withAlpha (strength * ring.alpha));
        g.addTransform (juce::AffineTransform::scale (k, k, w * 0.5f, h * 0.5f));
        g.drawEllipse (square, ring.thickness);
        g.resetToDefaultState();
    }
}
