#pragma once

#include <juce_core/juce_core.h>

/** The folder under which the plug-in keeps its settings and presets, shared by all
    of its instances on the machine. */
juce::File getSharedAppDataFolder();
