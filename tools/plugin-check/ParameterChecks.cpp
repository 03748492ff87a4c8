/*
 * Compares a hosted plug-in's parameters with ParameterCases' table and text cases, writes one
 * line per parameter for the report, and reads the latency at three oversampling settings.
 * checkTable notes each mismatch and ends with a single check over the tally. describeParameters
 * only reads. latencies moves the oversampling parameter and leaves it at its last setting, 1.0.
 */
#include "ParameterChecks.h"

#include "CheckedPlugin.h"
#include "HostedPlugin.h"
#include "ParameterCases.h"

#include <cmath>

namespace PluginCheck
{
void checkTable (juce::AudioPluginInstance& plugin, Checks& checks)
{
    // Mismatches are counted rather than each made a check, so the whole table gives one PASS or
    // FAIL line however many entries differ.
    int differing = 0;
    const auto differs = [&differing] (const juce::String& what)
    {
        Checks::note (what);
        ++differing;
    };

    // A VST2 host learns no defaults, nor texts of values other than the current one.
    const bool vst2 = plugin.getPluginDescription().pluginFormatName == "VST";
    const auto& parameters = plugin.getParameters();
    for (const auto& entry : ParameterCases::hostTable)
    {
        // The entry's position in hostTable is its expected host index; getParameters()[index]
        // gives nullptr past the end, and that is noted as a missing parameter.
        const auto index = static_cast<int> (&entry - ParameterCases::hostTable);
        auto* parameter = parameters[index];
        if (parameter == nullptr)
        {
            differs ("no parameter " + juce::String (index));
            continue;
        }
        // Defaults must agree within 1.0e-4 in normalised units, and names are read at up to 1024
        // characters.
        if (parameter->getName (1024) != entry.name || parameter->getLabel() != entry.label ||
            (!vst2 && std::abs (parameter->getDefaultValue() - entry.defaultNormalised) > 1.0e-4f))
            differs ("parameter " + juce::String (index) + ": \"" + parameter->getName (1024) +
                     "\" \"" + parameter->getLabel() + "\" " +
                     fixed (parameter->getDefaultValue()));
    }

    for (const auto& textCase : ParameterCases::textCases)
    {
        // Only cases with a normalised value are checked, and none on VST2; a case whose id finds
        // no parameter is skipped rather than counted.
        auto* parameter =
            textCase.normalised && !vst2 ? findParameter (plugin, textCase.id) : nullptr;
        if (parameter != nullptr && parameter->getText (textCase.value, 1024) != textCase.text)
            differs (juce::String (textCase.id) + " at " + fixed (textCase.value) + ": \"" +
                     parameter->getText (textCase.value, 1024) + "\", not \"" + textCase.text +
                     "\"");
    }

    checks.check (differing == 0, "names, labels, defaults and texts as the parameter table has "
                                  "them (" +
                                      juce::String (differing) + " differ)");
}

juce::StringArray describeParameters (juce::AudioPluginInstance& plugin)
{
    juce::StringArray lines;
    const auto& parameters = plugin.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& p = *parameters[i];
        auto line = "parameter " + juce::String (i) + ": id " + HostedPlugin::parameterId (p) +
                    ", name " + quoted (p.getName (1024)) + ", label " + quoted (p.getLabel()) +
                    ", default " + fixed (p.getDefaultValue()) + ", steps " +
                    juce::String (p.getNumSteps()) + ", texts " +
                    quoted (p.getText (p.getDefaultValue(), 1024));
        // Adds the text at five evenly spaced normalised values, each keyed with two decimals,
        // such as 0.25.
        for (float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            line << " " << fixed (v, 2) << "=" << quoted (p.getText (v, 1024));
        lines.add (line);
    }
    return lines;
}

std::vector<int> latencies (juce::AudioPluginInstance& plugin)
{
    std::vector<int> result;
    auto* oversampling = findParameter (plugin, "oversampleId");
    if (oversampling == nullptr)
        return result;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int previous = -1;
    for (float factor : {0.0f, 0.5f, 1.0f})
    {
        oversampling->setValueNotifyingHost (factor);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        // Waits up to 150 pumps of 20 ms, about 3 s, for the latency to move from the previous
        // reading. With previous starting at -1, the first reading passes at once. A factor whose
        // latency equals the last one's waits the full time.
        for (int wait = 0; wait < 150 && plugin.getLatencySamples() == previous; ++wait)
            pumpMessages (20);
        pumpMessages (20);
        previous = plugin.getLatencySamples();
        result.push_back (previous);
    }
    return result;
}
} // namespace PluginCheck
