// The framework's X11 declarations come with its module header only when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PendingWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace PendingWindowEvents
{
void dispatch()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // The framework's own handler for the connection: it takes every queued event and
    // returns at once when there is none.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
        juce::X11Symbols::getInstance()->xConnectionNumber (display));
#endif
}
} // namespace PendingWindowEvents
