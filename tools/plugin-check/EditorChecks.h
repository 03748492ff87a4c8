#pragma once

#include "Report.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace PluginCheck
{
/** Opens the editor in a host window with audio playing, checks its size and, when
    readBack is set, that the display shows it, writing what it shows to pngFile. */
void checkEditor (juce::AudioPluginInstance& plugin, const juce::File& pngFile, bool readBack,
                  Checks& checks);
} // namespace PluginCheck
