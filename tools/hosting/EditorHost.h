#pragma once

#include "EditorHosting.h"

/** What a host does around a plug-in's editor on an X display: the portable host window
    and audio player, the window's pixels as the display shows them, and a person's mouse. */
namespace EditorHost
{
/** The portable host window, with X errors about windows already gone ignored. */
class Window : public EditorHosting::Window
{
public:
    explicit Window (juce::AudioPluginInstance& plugin);
};

using EditorHosting::AudioPlayer;
using EditorHosting::pumpMessages;

/** The window's pixels as the X server holds them (children, such as the plug-in's own
    OpenGL window, included); an invalid image when they cannot be read. */
juce::Image capture (juce::Component& topLevelWindow);

/** Moves the display's pointer to a screen position, as a person's mouse would. */
void movePointer (juce::Point<int> screenPosition);

/** Presses or releases the pointer's left button. */
void setLeftButton (bool pressed);

/** CPU time used so far by each thread of this process, by thread name, in seconds. */
juce::StringPairArray threadCpuSeconds();
} // namespace EditorHost
