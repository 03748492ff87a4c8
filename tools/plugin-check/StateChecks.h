#pragma once

#include "Report.h"

#include <vector>

/** The plug-in's state between instances and runs, and where its settings live. */
namespace PluginCheck
{
/** The state of an instance at the heavy setting, set on a second instance. */
juce::String stateRoundTrip (const juce::File& file, Checks& checks);

/** The reference run's state.bin, set on a fresh instance, gives the heavy setting's values. */
void compareState (const juce::File& plugin, const juce::File& referenceFile,
                   const std::vector<float>& heavyValues, Checks& checks);

/** Notes where the settings file and the user presets folder are, and checks that they are
    only in the expected ("common" or "user") application data folder, when one is given. */
void checkAppData (Checks& checks, const juce::String& expected);
} // namespace PluginCheck
