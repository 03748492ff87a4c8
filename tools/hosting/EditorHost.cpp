#include "EditorHost.h"

#include "Pictures.h"
#include "ScreenCapture.h"

#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>

#include <unistd.h>

namespace
{
// An X error about a window that is already gone (a plug-in's editor closing while the
// host repaints it) is not fatal to a host. The host's and each plug-in's copy of the
// framework install and remove their own handlers as they come and go, in any order,
// which can leave Xlib's default handler, which exits, in place.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

namespace EditorHost
{
namespace
{
juce::AudioPluginInstance& withXErrorsIgnored (juce::AudioPluginInstance& plugin)
{
    XSetErrorHandler (ignoreXError);
    return plugin;
}
} // namespace

// The handler goes in before the editor is made.
Window::Window (juce::AudioPluginInstance& plugin)
    : EditorHosting::Window (withXErrorsIgnored (plugin))
{
}

juce::Image capture (juce::Component& topLevelWindow)
{
    auto* peer = topLevelWindow.getPeer();
    if (peer == nullptr)
        return {};

    return Pictures::fromPixels (ScreenCapture::captureWindow (peer->getNativeHandle(),
                                                               topLevelWindow.getWidth(),
                                                               topLevelWindow.getHeight()),
                                 juce::Image::RGB);
}

namespace
{
template <typename Action>
void withDisplay (Action&& action)
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        action (display);
        XSync (display, False);
        XCloseDisplay (display);
    }
}
} // namespace

void movePointer (juce::Point<int> screenPosition)
{
    withDisplay ([screenPosition] (Display* display)
                 { XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, 0); });
}

void setLeftButton (bool pressed)
{
    withDisplay ([pressed] (Display* display)
                 { XTestFakeButtonEvent (display, 1, pressed ? True : False, 0); });
}

juce::StringPairArray threadCpuSeconds()
{
    juce::StringPairArray result;
    const auto ticksPerSecond = static_cast<double> (sysconf (_SC_CLK_TCK));

    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim();
        // The name in stat may hold spaces; the fields after it are what we want.
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() < 14)
            continue;

        // Fields 14 and 15 of the record (user and system time), counted after the name.
        const double seconds =
            (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticksPerSecond;
        const auto key = task.getFileName() == juce::String (getpid()) ? "message thread" : name;
        const auto previous = result[key].getDoubleValue();
        result.set (key, juce::String (previous + seconds, 3));
    }
    return result;
}
} // namespace EditorHost
