#pragma once

#include "Report.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace PluginCheck
{
/** Names, labels, defaults and texts as the parameter table has them. */
void checkTable (juce::AudioPluginInstance& plugin, Checks& checks);

/** Each parameter's id, name, label, default, steps and texts, one report line each. */
juce::StringArray describeParameters (juce::AudioPluginInstance& plugin);

/** The latency at each oversampling factor. A VST3 announces a change of latency through
    the message loop, so each reading waits for it to move. */
std::vector<int> latencies (juce::AudioPluginInstance& plugin);
} // namespace PluginCheck
