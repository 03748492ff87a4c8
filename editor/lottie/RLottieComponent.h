#pragma once

#include "lottie/LottieAnimation.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A transparent component that shows one frame of one Lottie animation. The owner picks
    the frame from a position between 0 and 1, so a 128-frame animation is a 128-step
    picture of a control's value. */
class RLottieComponent : public juce::Component
{
public:
    explicit RLottieComponent (RLottieManager* manager);

    /** Replaces the animation; text that rlottie cannot parse gives an empty layer. */
    void loadAnimation (const juce::String& json);
    void setNormalisedPosition (double position);
    /** Shows position p as 1 - p from now on. */
    void setReversed();

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getFrame() const noexcept { return frame; }
    bool isReversed() const noexcept { return reversed; }
    const LottieAnimation* getAnimation() const noexcept { return animation.get(); }

private:
    int frame = 0;
    std::unique_ptr<LottieAnimation> animation;
    juce::WeakReference<RLottieManager> manager;
    bool reversed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RLottieComponent)
};
