#pragma once

namespace PendingWindowEvents
{
/** Hands the window system's already received events to the framework now. On X11 the
    framework reads events only when its connection's socket turns readable, and any round
    trip on that connection (a hover check's pointer query, the OpenGL thread's calls) moves
    waiting events into the client's own queue first; a tap's press and release could then
    wait there until the pointer next moves. Message thread only; does nothing elsewhere. */
void dispatch();
} // namespace PendingWindowEvents
