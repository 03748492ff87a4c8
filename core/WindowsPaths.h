#pragma once

#include <juce_core/juce_core.h>

/** True for a file name that Windows takes for a device, whatever folder it lies in: CON, PRN,
    AUX, NUL, COM0 to COM9 and LPT0 to LPT9 (the digit also a superscript 1, 2 or 3), in any
    case, alone or before a dot, spaces before the dot included ("nul.molt", "Com1 .a.molt"). */
bool isWindowsDeviceName (const juce::String& fileName);

/** On Windows, whether the file's name is a device's: opening it opens the device. Elsewhere
    such names are names like any other, and this is false. */
bool namesADevice (const juce::File& file);

#if JUCE_WINDOWS
/** The full path of what the file or folder leads to, every link and junction on the way
    resolved and every name spelled as on disk, as the system itself finds it. Empty when it
    cannot be found: nothing there, a dangling link, a loop of links, a device. (The framework's
    own lookup asks user32.dll for the system's function, which lives in kernel32.dll, so it
    never resolves anything.) */
juce::String windowsFinalPath (const juce::File& file);

/** The same, for telling folders apart: empty unless the path leads to a folder. A folder on
    a volume that has no drive letter is named through the volume's own name. */
juce::String windowsFolderIdentity (const juce::File& folder);
#endif
