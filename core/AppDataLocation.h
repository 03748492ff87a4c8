#pragma once

#include <juce_core/juce_core.h>

/** The file or folder at the relative path under the folder where the plug-in keeps its
    settings and presets, shared by all of its instances on the machine. No file (an empty
    path) when the system names that folder in a way the framework cannot handle: the
    settings and presets are then unavailable. */
juce::File getSharedAppDataFile (const juce::String& relativePath);
