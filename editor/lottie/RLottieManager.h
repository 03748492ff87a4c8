#pragma once

#include <juce_core/juce_core.h>

#include <rlottie_capi.h>

/** The rlottie entry points that the editor's Lottie layers use. One manager serves every
    layer of a tweak panel; layers keep a weak reference, so a layer whose manager has gone
    loads nothing. The entry points are plain members so that a test can count calls. */
class RLottieManager
{
public:
    using FromData = Lottie_Animation* (*) (const char* data, const char* key,
                                            const char* resourcePath);
    using Destroy = void (*) (Lottie_Animation* animation);
    using Render = void (*) (Lottie_Animation* animation, size_t frameNumber, uint32_t* buffer,
                             size_t width, size_t height, size_t bytesPerLine);
    using GetFrameRate = double (*) (const Lottie_Animation* animation);
    using GetTotalFrame = size_t (*) (const Lottie_Animation* animation);

    RLottieManager();

    /** Stores the linked library's entry points. */
    juce::Result init();

    FromData lottie_animation_from_data = nullptr;
    Destroy lottie_animation_destroy = nullptr;
    Render lottie_animation_render = nullptr;
    GetFrameRate lottie_animation_get_framerate = nullptr;
    GetTotalFrame lottie_animation_get_totalframe = nullptr;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RLottieManager)
};
