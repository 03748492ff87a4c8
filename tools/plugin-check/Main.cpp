// Checks a built plug-in file as a host sees it and writes down what it saw, so that the
// build for one platform can be compared with the build for another: the parameters and
// their texts, the latency, the state, processed audio, where the settings live, and the
// editor on screen.

#include "AudioChecks.h"
#include "CheckedPlugin.h"
#include "CommandLine.h"
#include "EditorChecks.h"
#include "ParameterChecks.h"
#include "StateChecks.h"

#include <cmath>
#include <iostream>

namespace PluginCheck
{
namespace
{
// The parameter count the plug-in must show. A different count fails that check, but the run goes
// on.
constexpr int expectedParameterCount = 17;

// The parsed command line. editor asks for the editor check. readBack, when false, skips reading
// the editor's pixels from the screen.
struct Options
{
    juce::File plugin, outputFolder, referenceFolder;
    juce::String expectAppData;
    bool editor = false;
    bool readBack = true;
};

bool parse (int argc, char** argv, Options& options, juce::String& error)
{
    // --expect-app-data is accepted only as common or user, through the given test.
    CommandLine line (
        {{"--plugin"},
         {"--out"},
         {"--reference"},
         {"--expect-app-data", true,
          [] (const juce::String& value) { return value == "common" || value == "user"; }},
         {"--editor", false},
         {"--editor-unread", false}});
    if (!line.parse (argc, argv))
    {
        error = line.error;
        return false;
    }
    options.plugin = line.file ("--plugin");
    options.outputFolder = line.file ("--out");
    options.referenceFolder = line.file ("--reference");
    options.expectAppData = line.value ("--expect-app-data");
    // Either flag opens the editor, and only --editor-unread turns reading back off. With neither
    // flag, editor is off and readBack stays true, unused.
    const auto editor = line.lastOf ({"--editor", "--editor-unread"});
    options.editor = editor.isNotEmpty();
    options.readBack = editor != "--editor-unread";

    // A default File means the option was not given, so this catches a missing --plugin or --out
    // after an otherwise good parse.
    if (options.plugin == juce::File() || options.outputFolder == juce::File())
        error = "--plugin and --out are required";
    return error.isEmpty();
}

int run (const Options& options)
{
    Checks checks;
    // Without the output folder nothing can be written, so the run ends here.
    if (!options.outputFolder.createDirectory())
    {
        checks.check (false, "create " + options.outputFolder.getFullPathName());
        return checks.finish();
    }

    auto plugin = load (options.plugin, checks);
    if (plugin == nullptr)
        return checks.finish();

    checkAppData (checks, options.expectAppData);

    const auto description = plugin->getPluginDescription();
    juce::StringArray report;
    report.add ("name: " + description.name);
    report.add ("vendor: " + description.manufacturerName);
    report.add ("version: " + description.version);
    const int parameterCount = plugin->getParameters().size();
    report.add ("parameters: " + juce::String (parameterCount));
    checks.check (parameterCount == expectedParameterCount,
                  juce::String (parameterCount) + " parameters (expected " +
                      juce::String (expectedParameterCount) + ")");
    report.addArray (describeParameters (*plugin));
    checkTable (*plugin, checks);

    // One latency per oversampling factor, 1x, 2x and 4x, in that order. For example {0, 32, 96}
    // passes, while {0, 32, 32} fails because 4x must be larger than 2x. Any other count means
    // there is no oversampling parameter.
    const auto latency = latencies (*plugin);
    const bool latencyOk =
        latency.size() == 3 && latency[0] == 0 && latency[1] > 0 && latency[2] > latency[1];
    const auto latencyLine =
        latency.size() == 3 ? "latency: 1x " + juce::String (latency[0]) + ", 2x " +
                                  juce::String (latency[1]) + ", 4x " + juce::String (latency[2])
                            : juce::String ("latency: no oversampling parameter");
    checks.check (latencyOk, latencyLine + " (none at 1x, growing with the factor)");
    report.add (latencyLine);
    // This instance is released before stateRoundTrip, which is given the plug-in file and not
    // this instance.
    plugin->releaseResources();
    plugin.reset();

    report.add (stateRoundTrip (options.plugin, checks));

    const auto reportFile = options.outputFolder.getChildFile ("report.txt");
    checks.check (
        reportFile.replaceWithText (report.joinIntoString ("\n") + "\n", false, false, "\n"),
        "wrote " + reportFile.getFullPathName());

    // Each setting from a fresh instance; the last one, at the heavy setting, stays.
    std::vector<float> audio;
    std::unique_ptr<juce::AudioPluginInstance> heavy;
    for (const auto& setting : settings)
    {
        heavy = load (options.plugin, checks);
        if (heavy == nullptr ||
            !checks.check (apply (*heavy, setting), juce::String ("setting ") + setting.name))
            return checks.finish();
        // start marks where this setting's audio begins in the shared buffer, so each peak belongs
        // to one setting.
        const auto start = audio.size();
        render (*heavy, setting.inputGain, audio);
        pumpMessages (50);
        const auto peak = peakOf (audio, start);
        const bool finite = std::isfinite (peak);
        // 0.01 is -40 dBFS. A peak of exactly zero prints as the -200 dB floor instead of minus
        // infinity.
        checks.check (finite && peak > 0.01f,
                      juce::String ("audio at ") + setting.name + ": peak " +
                          fixed (juce::Decibels::gainToDecibels (peak, -200.0f), 2) + " dBFS");
        if (&setting == &heavySetting)
        {
            // Once the glides have settled, a loud enough input rests at the limiter's ceiling.
            const auto settledPeak = juce::Decibels::gainToDecibels (
                peakOf (audio, start + static_cast<size_t> (2 * sampleRate * 0.8)), -200.0f);
            // Passes only within 0.01 dB of the -0.1 dBFS ceiling. For example -0.105 passes and
            // -0.12 fails.
            checks.check (std::abs (settledPeak + 0.1f) < 0.01f,
                          "output limiter engaged: settled peak " + fixed (settledPeak, 3) +
                              " dBFS (ceiling -0.1)");
        }
    }

    const auto audioFile = options.outputFolder.getChildFile ("audio.f32");
    const auto audioData = toLittleEndian (audio);
    // Halving the count gives stereo frames, because render appends left and right in turn.
    checks.check (audioFile.replaceWithData (audioData.getData(), audioData.getSize()),
                  "wrote " + audioFile.getFullPathName() + " (" + juce::String (audio.size() / 2) +
                      " stereo frames, 48 kHz)");

    juce::MemoryBlock heavyState;
    // After the loop, heavy holds the heavy setting's instance, so state.bin stores that setting's
    // state.
    heavy->getStateInformation (heavyState);
    const auto stateFile = options.outputFolder.getChildFile ("state.bin");
    checks.check (stateFile.replaceWithData (heavyState.getData(), heavyState.getSize()),
                  "wrote " + stateFile.getFullPathName() + " (" +
                      juce::String (heavyState.getSize()) + " bytes)");

    if (options.referenceFolder != juce::File())
    {
        compareReport (report, options.referenceFolder.getChildFile ("report.txt"), checks);
        compareAudio (audio, options.referenceFolder.getChildFile ("audio.f32"), checks);
        const auto referenceState = options.referenceFolder.getChildFile ("state.bin");
        // Matching bytes are only noted, not checked. The check is left to compareState, which is
        // given the heavy instance's parameter values.
        Checks::note ("reference state.bin is " +
                      juce::String (referenceState.hasIdenticalContentTo (stateFile)
                                        ? "byte for byte the same as"
                                        : "different in its bytes from") +
                      " this one");
        compareState (options.plugin, referenceState, parameterValues (*heavy), checks);
    }

    // The editor opens on the heavy instance, with the heavy setting still applied.
    if (options.editor)
        checkEditor (*heavy, options.outputFolder.getChildFile ("editor.png"), options.readBack,
                     checks);

    heavy->releaseResources();
    heavy.reset();
    return checks.finish();
}
} // namespace
} // namespace PluginCheck

int main (int argc, char** argv)
{
    PluginCheck::Options options;
    juce::String error;
    if (!PluginCheck::parse (argc, argv, options, error))
    {
        // Exit code 2 marks a usage error, kept apart from the result the checks return.
        std::cerr << error << "\n"
                  << "usage: plugin-check --plugin PATH --out DIR [--reference DIR] [--editor] "
                     "[--editor-unread] [--expect-app-data common|user]\n";
        return 2;
    }

    // The GUI framework is started only once the arguments parse, and lives until run returns,
    // because loading the plug-in and its editor need it.
    const juce::ScopedJuceInitialiser_GUI framework;
    return PluginCheck::run (options);
}
