#pragma once

#include <cstdint>
#include <vector>

/** Reading back what the display shows. Free of the framework, so that each platform's
    part compiles on its own. */
namespace ScreenCapture
{
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // rows top to bottom, 0xAARRGGBB, alpha always 0xff
};

/** The pixels of a rectangle of the screen, in physical pixels from the screen's top left
    corner, windows of other processes and child windows included. Empty when the screen
    cannot be read or the rectangle lies outside it. */
Pixels capture (int x, int y, int width, int height);

/** The pixels of a top-level window as the display holds them, from its top left corner,
    its child windows (such as a plug-in's own OpenGL window) included. nativeWindow is
    what the framework's peer gives as its native handle. Empty when they cannot be read. */
Pixels captureWindow (void* nativeWindow, int width, int height);
} // namespace ScreenCapture
