/*
 * Holds the three parameter settings that the audio checks run at, and the helpers that load the
 * plug-in, find its parameters and apply a setting. load reports a failure through the checks.
 * apply finds each value's parameter through findParameter, which falls back from the id to the
 * name that ParameterCases::hostTable gives it.
 */
#include "CheckedPlugin.h"

#include "HostedPlugin.h"
#include "ParameterCases.h"

namespace PluginCheck
{
const Setting settings[3] = {
    {"defaults", {}},
    {"amount 0.7 at 4x", {{"oversampleId", 1.0f}, {"minMaxId", 0.7f}}},
    // Everything pushed, 2x so that every oversampling factor is heard once. Ratio 0 is
    // its highest, 20:1. A hot input then drives the output into the limiter.
    {"heavy",
     {{"oversampleId", 0.5f},
      {"minMaxId", 1.0f},
      {"ratioId", 0.0f},
      {"harmonicId", 1.0f},
      {"transientBoostId", 1.0f},
      {"autogainId", 1.0f}},
     2.5},
};
// A reference to the last entry, so that a loop over settings can tell the heavy one by its
// address.
const Setting& heavySetting = settings[2];

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& file, Checks& checks)
{
    juce::String error;
    auto plugin = HostedPlugin::load (file, sampleRate, blockSize, 2, error);
    if (plugin == nullptr)
        checks.check (false, "load " + file.getFullPathName() + ": " + error);
    return plugin;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                              const juce::String& id)
{
    if (auto* parameter = HostedPlugin::findParameter (plugin, id))
        return parameter;
    // When no parameter reports the id, the table's name for that id is tried instead. An id
    // missing from the table gives nullptr.
    for (const auto& entry : ParameterCases::hostTable)
        if (id == entry.id)
            return HostedPlugin::findParameter (plugin, entry.name);
    return nullptr;
}

bool apply (juce::AudioPluginInstance& plugin, const Setting& setting)
{
    for (const auto& [id, value] : setting.values)
    {
        auto* parameter = findParameter (plugin, id);
        // Stops at the first missing parameter, leaving any values already set in place.
        if (parameter == nullptr)
            return false;
        parameter->setValueNotifyingHost (value);
    }
    return true;
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    // Keeps the order in which the plug-in lists its parameters, so that two runs' vectors can be
    // compared position by position.
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace PluginCheck
