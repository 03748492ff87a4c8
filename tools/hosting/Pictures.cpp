/*
 * Turns captured screen pixels into a framework image and writes images as PNG files, so that
 * fromPixels feeds writePng when the tools keep what the display showed.
 */
#include "Pictures.h"

namespace Pictures
{
juce::Image fromPixels (const ScreenCapture::Pixels& pixels, juce::Image::PixelFormat format)
{
    // A size that does not match the pixel count, such as 10x10 with 99 words, gives an invalid
    // image rather than reading past the vector.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.argb.size() !=
            static_cast<size_t> (pixels.width) * static_cast<size_t> (pixels.height))
        return {};

    juce::Image image (format, pixels.width, pixels.height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            data.setPixelColour (
                x, y, juce::Colour (pixels.argb[static_cast<size_t> (y * pixels.width + x)]));
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
        return false;
    // Deleting first makes the PNG replace an old file rather than being added to it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace Pictures
