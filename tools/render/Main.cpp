// Renders audio through a built plug-in file, the way a host would.

#include "CommandLine.h"
#include "HostedPlugin.h"
#include "RenderOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
// Command-line settings. sampleRate and blockSize keep these defaults unless --sr or --block is
// given, and run uses an --in file's own rate in place of sampleRate.
struct Options
{
    juce::File plugin, input, output;
    double sampleRate = 48000.0;
    int blockSize = 512;
    // settings maps each id to its last given value, while settingOrder keeps ids in the order
    // first given, and run applies them in that order.
    juce::StringPairArray settings;
    juce::StringArray settingOrder;
};

void printUsage()
{
    std::cerr << "usage: render --plugin PATH [--in in.wav] --out out.wav [--sr 48000] "
                 "[--block 512] [--set id=normalised ...]\n"
                 "A VST2 has no parameter ids: name its parameters by host index or name.\n";
}

bool parse (int argc, char** argv, Options& options, juce::String& error)
{
    // The lambda requires each --set value to contain '='; --set is the only option read back as a
    // list.
    CommandLine line (
        {{"--plugin"},
         {"--in"},
         {"--out"},
         {"--sr"},
         {"--block"},
         {"--set", true, [] (const juce::String& value) { return value.containsChar ('='); }}});
    if (!line.parse (argc, argv))
    {
        error = line.error;
        return false;
    }

    options.plugin = line.file ("--plugin");
    options.input = line.file ("--in");
    options.output = line.file ("--out");
    if (line.has ("--sr"))
        options.sampleRate = line.value ("--sr").getDoubleValue();
    if (line.has ("--block"))
        options.blockSize = line.value ("--block").getIntValue();
    for (const auto& setting : line.values ("--set"))
    {
        // Splits at the first '=', so a value may itself contain '='. A repeated id overwrites its
        // earlier value but keeps its first place in settingOrder.
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
        options.settings.set (id, setting.fromFirstOccurrenceOf ("=", false, false));
        options.settingOrder.addIfNotAlreadyThere (id);
    }

    // Only the first failing rule is reported: the sample rate must lie in 8000 to 768000 Hz, and
    // the block size in 1 to 65536.
    if (options.plugin == juce::File() || options.output == juce::File())
        error = "--plugin and --out are required";
    else if (options.sampleRate < 8000.0 || options.sampleRate > 768000.0)
        error = "sample rate out of range";
    else if (options.blockSize < 1 || options.blockSize > 65536)
        error = "block size out of range";

    return error.isEmpty();
}

// Four bars of a simple beat: kick, snare and hat, deterministic.
juce::AudioBuffer<float> makeDrumLoop (double sampleRate)
{
    const double seconds = 4.0;
    const int length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    // The fixed seed makes the snare and hat noise the same on every run.
    juce::Random random (20261213);
    const double beat = 0.5;

    // Each step is half a 0.5 s beat, 0.25 s, which gives 16 steps in 4 s. Kicks fall on steps 0,
    // 4, 8 and 12 (once a second), snares on 2, 6, 10 and 14, and a hat on every step.
    for (int step = 0; step < static_cast<int> (seconds / (beat / 2.0)); ++step)
    {
        const int start = static_cast<int> (step * (beat / 2.0) * sampleRate);
        const bool kick = step % 4 == 0;
        const bool snare = step % 4 == 2;

        // Each hit rings for 0.4 s, longer than the 0.25 s step, so it overlaps the next;
        // addSample sums the two, and hits near the end stop at the buffer's length.
        for (int i = 0; start + i < length && i < static_cast<int> (0.4 * sampleRate); ++i)
        {
            const double t = i / sampleRate;
            double left = 0.0, right = 0.0;

            if (kick)
            {
                // The phase integrates a frequency of 50 + 60·exp(-30t) Hz, so the kick sweeps
                // from 110 Hz at its start down towards 50 Hz.
                const double phase = juce::MathConstants<double>::twoPi *
                                     (50.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0);
                const double k = 0.9 * std::sin (phase) * std::exp (-t * 9.0);
                left += k;
                right += k;
            }
            if (snare)
            {
                const double body = 0.3 *
                                    std::sin (juce::MathConstants<double>::twoPi * 190.0 * t) *
                                    std::exp (-t * 25.0);
                left += body + 0.35 * (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 18.0);
                right += body + 0.35 * (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 18.0);
            }
            const double hat = 0.12 * (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 80.0);
            left += hat;
            right += 0.8 * hat;

            buffer.addSample (0, start + i, static_cast<float> (left));
            buffer.addSample (1, start + i, static_cast<float> (right));
        }
    }

    return buffer;
}

int run (const Options& options)
{
    juce::AudioBuffer<float> input;
    double sampleRate = options.sampleRate;

    if (options.input != juce::File())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
        // Refuses empty files, files with no channels, and files longer than an int can index,
        // since the buffer is sized with an int.
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1 ||
            reader->lengthInSamples > std::numeric_limits<int>::max())
        {
            std::cerr << "cannot read " << options.input.getFullPathName() << "\n";
            return 1;
        }
        sampleRate = reader->sampleRate;
        // A mono file stays mono; every other file is read into two channels.
        const int channels = reader->numChannels == 1 ? 1 : 2;
        input.setSize (channels, static_cast<int> (reader->lengthInSamples));
        reader->read (&input, 0, input.getNumSamples(), 0, true, channels > 1);
    }
    else
    {
        input = makeDrumLoop (sampleRate);
    }

    juce::String error;
    auto plugin = HostedPlugin::load (options.plugin, sampleRate, options.blockSize,
                                      input.getNumChannels(), error);
    if (plugin == nullptr)
    {
        std::cerr << "cannot load plug-in: " << error << "\n";
        return 1;
    }

    // Settings are applied in the order first given, each clamped to 0..1. An unknown id ends the
    // run with exit code 1 before any audio is processed.
    for (const auto& id : options.settingOrder)
    {
        auto* parameter = HostedPlugin::findParameter (*plugin, id);
        if (parameter == nullptr)
        {
            std::cerr << "no parameter " << id << "\n";
            return 1;
        }
        parameter->setValueNotifyingHost (
            juce::jlimit (0.0f, 1.0f, options.settings[id].getFloatValue()));
    }

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += options.blockSize)
    {
        // The last block may be shorter: 1000 samples at block 512 run as 512, then 488.
        const int n = juce::jmin (options.blockSize, output.getNumSamples() - start);
        // The block points into output's own channel data from start, so processBlock writes
        // straight into output with no copy.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(),
                                        start, n);
        plugin->processBlock (block, midi);
    }

    // A VST3 reports a latency change through the host's message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const int latency = plugin->getLatencySamples();
    plugin->releaseResources();
    plugin.reset();

    return writeRender (options.output, input, output, sampleRate, latency, std::cout, std::cerr);
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    juce::String error;
    if (!parse (argc, argv, options, error))
    {
        std::cerr << error << "\n";
        printUsage();
        return 2;
    }

    // The framework, and with it the message manager that run pumps, is set up only after the
    // arguments parse; bad arguments exit with code 2.
    const juce::ScopedJuceInitialiser_GUI framework;
    return run (options);
}
