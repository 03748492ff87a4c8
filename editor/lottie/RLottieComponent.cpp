#include "RLottieComponent.h"

namespace
{
// Images hold two pixels per logical pixel: sharp up to the editor's largest scale.
constexpr float imageScale = 2.0f;
} // namespace

RLottieComponent::RLottieComponent (RLottieManager* lottieManager)
    : manager (lottieManager)
{
    setOpaque (false);
}

void RLottieComponent::loadAnimation (const juce::String& json)
{
    animation = std::make_unique<LottieAnimation> (manager.get(), json);
    animation->setScale (imageScale);
    frame = 0;
    resized();
    repaint();
}

void RLottieComponent::setNormalisedPosition (double position)
{
    if (animation == nullptr)
        return;

    auto q = reversed ? 1.0 - position : position;

    // Out-of-range and NaN positions would make the frame conversion undefined.
    if (!(q >= 0.0))
        q = 0.0;
    else if (q > 1.0)
        q = 1.0;

    frame = (int) std::floor ((double) (animation->getTotalFrames() - 1) * q);
    repaint();
}

void RLottieComponent::setReversed()
{
    reversed = true;
    repaint();
}

void RLottieComponent::paint (juce::Graphics& g)
{
    if (animation == nullptr)
        return;

    animation->setFrame (frame);
    animation->render (g);
}

void RLottieComponent::resized()
{
    if (animation != nullptr)
        animation->setSize (getWidth(), getHeight());
}
