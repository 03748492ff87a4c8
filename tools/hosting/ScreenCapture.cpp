#include "ScreenCapture.h"

// The one place where the tools talk to the platform directly: the framework can draw a
// component into an image, but not read back what the display really shows.
#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace
{
ScreenCapture::Pixels copyFrom (HDC source, int x, int y, int width, int height)
{
    ScreenCapture::Pixels result;
    HDC memory = CreateCompatibleDC (source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP bitmap = memory != nullptr
                         ? CreateDIBSection (source, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                         : nullptr;

    if (bitmap != nullptr && bits != nullptr)
    {
        HGDIOBJ previous = SelectObject (memory, bitmap);
        // CAPTUREBLT brings in layered windows, which a plain copy leaves out.
        if (BitBlt (memory, 0, 0, width, height, source, x, y, SRCCOPY | CAPTUREBLT))
        {
            GdiFlush();
            const auto* words = static_cast<const std::uint32_t*> (bits);
            const auto count = static_cast<size_t> (width) * static_cast<size_t> (height);
            result.width = width;
            result.height = height;
            // A 32-bit DIB holds blue, green, red and an unused byte: 0x00RRGGBB as a word.
            result.argb.assign (words, words + count);
            for (auto& word : result.argb)
                word |= 0xff000000u;
        }
        SelectObject (memory, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    if (memory != nullptr)
        DeleteDC (memory);
    return result;
}
} // namespace

namespace ScreenCapture
{
Pixels capture (int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    HDC screen = GetDC (nullptr);
    if (screen == nullptr)
        return {};

    auto result = copyFrom (screen, x, y, width, height);
    ReleaseDC (nullptr, screen);
    return result;
}

Pixels captureWindow (void* nativeWindow, int width, int height)
{
    const auto window = static_cast<HWND> (nativeWindow);
    if (window == nullptr || width <= 0 || height <= 0)
        return {};

    HDC source = GetDC (window);
    if (source == nullptr)
        return {};

    auto result = copyFrom (source, 0, 0, width, height);
    ReleaseDC (window, source);
    return result;
}
} // namespace ScreenCapture

#else

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// A request that fails (a rectangle the server refuses) must not end the process, which
// Xlib's default handler would do.
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

/** The drawable's pixels in the rectangle, with a failing request ignored. */
ScreenCapture::Pixels readDrawable (Display* display, Drawable drawable, int x, int y, int width,
                                    int height)
{
    ScreenCapture::Pixels result;
    const auto previousHandler = XSetErrorHandler (ignoreError);
    XSync (display, False);
    if (XImage* image = XGetImage (display, drawable, x, y, static_cast<unsigned> (width),
                                   static_cast<unsigned> (height), AllPlanes, ZPixmap))
    {
        result.width = width;
        result.height = height;
        result.argb.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const auto pixel = XGetPixel (image, column, row);
                result.argb.push_back (0xff000000u |
                                       static_cast<std::uint32_t> (pixel & 0xffffffu));
            }
        XDestroyImage (image);
    }
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    return result;
}
} // namespace

namespace ScreenCapture
{
Pixels capture (int x, int y, int width, int height)
{
    Pixels result;
    if (width <= 0 || height <= 0 || x < 0 || y < 0)
        return result;

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return result;

    const int screen = DefaultScreen (display);
    // The root window holds what is on screen, the plug-in's own child windows included.
    if (x + width <= DisplayWidth (display, screen) &&
        y + height <= DisplayHeight (display, screen))
        result = readDrawable (display, DefaultRootWindow (display), x, y, width, height);

    XCloseDisplay (display);
    return result;
}

Pixels captureWindow (void* nativeWindow, int width, int height)
{
    if (nativeWindow == nullptr || width <= 0 || height <= 0)
        return {};

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto result =
        readDrawable (display, reinterpret_cast<::Window> (nativeWindow), 0, 0, width, height);
    XCloseDisplay (display);
    return result;
}
} // namespace ScreenCapture

#endif
