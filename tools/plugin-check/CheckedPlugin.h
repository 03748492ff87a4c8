#pragma once

#include "EditorHosting.h"
#include "Report.h"

#include <utility>
#include <vector>

/** The hosted plug-in as every check sees it: how it is loaded, its parameters found and
    set, and the settings its audio is checked at. */
namespace PluginCheck
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // parameter id, normalised value
    double inputGain = 1.0;
};

/** Defaults, one setting at 4x, and the heavy one, with everything pushed. */
extern const Setting settings[3];
extern const Setting& heavySetting;

using EditorHosting::pumpMessages;

/** The first plug-in in the file, prepared at the checks' rate and block size; nullptr,
    with a failed check, when it does not load. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& file, Checks& checks);

/** A parameter by its id or, in a VST2, which publishes no ids, by its name. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                              const juce::String& id);

/** Sets the setting's parameter values; false when one of its parameters is missing. */
bool apply (juce::AudioPluginInstance& plugin, const Setting& setting);

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin);
} // namespace PluginCheck
