/*
 * Wraps one rlottie handle. It parses the text through the manager's entry points and keeps an
 * ARGB image sized at the logical size times the scale. A frame is rendered into that image only
 * when it differs from the last one rendered, and the image is drawn scaled back down. setScale
 * goes through setSize, and any reallocation of the image resets lastRenderedFrame, so the next
 * render redraws.
 */
#include "LottieAnimation.h"

namespace
{
// Never consulted: the animations hold no image assets.
constexpr const char* resourcePath = "D:\\";
} // namespace

LottieAnimation::LottieAnimation (RLottieManager* lottieManager, const juce::String& json)
    : manager (lottieManager)
{
    // If the manager is gone, the handle stays null and totalFrames stays 0, so isLoaded is false
    // and render draws nothing.
    if (auto* entries = manager.get())
    {
        handle = entries->lottie_animation_from_data (json.toRawUTF8(),
                                                      cacheKeyFor (json).toRawUTF8(), resourcePath);
        // The render entry point is copied so that render does not need the manager to still
        // exist.
        renderFunction = entries->lottie_animation_render;

        if (handle != nullptr)
        {
            totalFrames = (int) entries->lottie_animation_get_totalframe (handle);
            frameRate = entries->lottie_animation_get_framerate (handle);
        }
    }
}

LottieAnimation::~LottieAnimation()
{
    if (handle != nullptr)
    {
        // Without the manager the handle would leak; the library is linked, so free it there.
        if (auto* entries = manager.get())
            entries->lottie_animation_destroy (handle);
        else
            ::lottie_animation_destroy (handle);
    }

    image = {};
}

juce::String LottieAnimation::cacheKeyFor (const juce::String& json)
{
    return juce::String (json.hashCode());
}

void LottieAnimation::setSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;

    // For example, a width of 60 at scale 2 gives a 120-pixel-wide image.
    const auto pixelWidth = juce::roundToInt ((float) width * scale);
    const auto pixelHeight = juce::roundToInt ((float) height * scale);

    // An unchanged pixel size keeps both the image and the frame already in it.
    if (pixelWidth == image.getWidth() && pixelHeight == image.getHeight())
        return;

    // A zero or negative size gives a null image, and render then returns at once.
    if (pixelWidth > 0 && pixelHeight > 0)
        image =
            juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::NativeImageType());
    else
        image = {};

    lastRenderedFrame = -1;
}

void LottieAnimation::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    setSize (width, height);
}

void LottieAnimation::setFrame (int newFrame)
{
    // The frame is clamped to 0 to totalFrames inclusive; with 128 frames, a request for 200
    // becomes 128.
    frame = juce::jlimit (0, totalFrames, newFrame);
}

void LottieAnimation::render (juce::Graphics& g)
{
    if (!image.isValid())
        return;

    // The render is skipped when the frame is already in the image, so repaints of an unchanged
    // value cost only the draw.
    if (renderFunction != nullptr && handle != nullptr && frame >= 0 && frame <= totalFrames &&
        frame != lastRenderedFrame)
    {
        // rlottie writes premultiplied ARGB words row by row, the framework's ARGB layout.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        renderFunction (handle, (size_t) frame, reinterpret_cast<uint32_t*> (pixels.data),
                        (size_t) pixels.width, (size_t) pixels.height, (size_t) pixels.lineStride);
        lastRenderedFrame = frame;
    }

    // Drawing at 1/scale puts a 120-pixel image at scale 2 onto 60 logical pixels.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}
