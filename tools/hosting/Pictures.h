#pragma once

#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Pictures the tools write: what the display showed, as PNG files. */
namespace Pictures
{
/** The captured pixels as an image of the given format; an invalid image when there are none. */
juce::Image fromPixels (const ScreenCapture::Pixels& pixels, juce::Image::PixelFormat format);

/** Replaces the file with the image as a PNG. False when the image is invalid or the file
    cannot be written. */
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace Pictures
