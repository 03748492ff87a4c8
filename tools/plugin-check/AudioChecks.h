#pragma once

#include "Report.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace PluginCheck
{
/** The peak of the samples from the given index on. */
float peakOf (const std::vector<float>& interleaved, size_t from);

/** Renders one setting's test signal, appending interleaved stereo to audio. */
void render (juce::AudioPluginInstance& plugin, double inputGain, std::vector<float>& audio);

juce::MemoryBlock toLittleEndian (const std::vector<float>& samples);

/** The rendered audio against the reference run's audio.f32, within what platforms may
    round differently. */
void compareAudio (const std::vector<float>& audio, const juce::File& referenceFile,
                   Checks& checks);
} // namespace PluginCheck
