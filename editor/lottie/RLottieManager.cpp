#include "RLottieManager.h"

#include <rlottie.h>

namespace
{
// rlottie keeps parsed models by key only while its model cache has room, and Debian's
// build starts with no room at all. The plug-in embeds 18 texts: room for all of them
// (and some to spare for other instances' keys) means each text is parsed once per process.
constexpr size_t modelCacheSize = 64;
} // namespace

RLottieManager::RLottieManager()
{
    init();
}

juce::Result RLottieManager::init()
{
    rlottie::configureModelCacheSize (modelCacheSize);

    lottie_animation_from_data = &::lottie_animation_from_data;
    lottie_animation_destroy = &::lottie_animation_destroy;
    lottie_animation_render = &::lottie_animation_render;
    lottie_animation_get_framerate = &::lottie_animation_get_framerate;
    lottie_animation_get_totalframe = &::lottie_animation_get_totalframe;
    return juce::Result::ok();
}
