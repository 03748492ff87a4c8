#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Loading a built VST3 or VST2 through the framework's own hosting, as a host would. */
namespace HostedPlugin
{
/** The format that loads the file: a ".vst3" bundle as a VST3, any other file as a VST2. */
std::unique_ptr<juce::AudioPluginFormat> formatFor (const juce::File& pluginFile);

/** Loads the first plug-in in the file and prepares it for the given layout.
    Returns nullptr and fills error when that fails. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& pluginFile, double sampleRate,
                                                 int blockSize, int numChannels,
                                                 juce::String& error);

/** The hosted parameter whose id is the given one, or nullptr. A VST2 publishes no ids:
    its parameters are found by index or by name. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                              const juce::String& id);

/** The id a hosted parameter reports. */
juce::String parameterId (juce::AudioProcessorParameter& parameter);
} // namespace HostedPlugin
