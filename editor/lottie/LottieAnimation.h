#pragma once

#include "lottie/RLottieManager.h"

#include <juce_graphics/juce_graphics.h>

/** One parsed Lottie animation and the image its current frame is rendered into.
    The image has `scale` pixels per logical pixel and is drawn shrunk back, so it stays
    sharp when the editor is scaled up. A frame is rendered only when it is not the one
    already in the image. */
class LottieAnimation
{
public:
    LottieAnimation (RLottieManager* manager, const juce::String& json);
    ~LottieAnimation();

    void setSize (int newWidth, int newHeight);
    void setScale (float newScale);
    void setFrame (int newFrame);
    void render (juce::Graphics& g);

    /** The key under which rlottie caches the parsed text: equal texts share one parse. */
    static juce::String cacheKeyFor (const juce::String& json);

    bool isLoaded() const noexcept { return handle != nullptr; }
    int getFrame() const noexcept { return frame; }
    int getTotalFrames() const noexcept { return totalFrames; }
    double getFrameRate() const noexcept { return frameRate; }
    int getLastRenderedFrame() const noexcept { return lastRenderedFrame; }
    float getScale() const noexcept { return scale; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    int lastRenderedFrame = -1;
    int frame = 0;
    int totalFrames = 0;
    double frameRate = 0.0;
    RLottieManager::Render renderFunction = nullptr;
    juce::Image image;
    Lottie_Animation* handle = nullptr;
    juce::WeakReference<RLottieManager> manager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LottieAnimation)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LottieAnimation)
};
