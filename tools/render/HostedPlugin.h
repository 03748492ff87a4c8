#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Loading a built VST3 through the framework's own hosting, as a host would. */
namespace HostedPlugin
{
/** Loads the first plug-in in the file and prepares it for the given layout.
    Returns nullptr and fills error when that fails. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& pluginFile, double sampleRate,
                                                 int blockSize, int numChannels,
                                                 juce::String& error);

/** The hosted parameter whose id is the given one, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                              const juce::String& id);

/** The id a hosted parameter reports. */
juce::String parameterId (juce::AudioProcessorParameter& parameter);
} // namespace HostedPlugin
