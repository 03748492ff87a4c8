// Cost of one host block through the whole processor: 48 kHz stereo, at the announced
// block size, each factor, default and heavy settings.

#include "BenchmarkMain.h"
#include "BlockRun.h"
#include "TemplateEffectAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

void setNormalised (TemplateEffectAudioProcessor& p, const char* id, float value)
{
    p.parameterManager.valueTreeState->getParameter (id)->setValueNotifyingHost (value);
}

// Arguments: factor exponent, heavy settings or not, block size.
void prepareFromArguments (TemplateEffectAudioProcessor& processor, const benchmark::State& state)
{
    const int factorExponent = static_cast<int> (state.range (0));
    const bool heavy = state.range (1) != 0;
    const int blockSize = static_cast<int> (state.range (2));

    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    setNormalised (processor, "oversampleId", static_cast<float> (factorExponent) * 0.5f);
    if (heavy)
    {
        setNormalised (processor, "minMaxId", 1.0f);
        setNormalised (processor, "ratioId", 0.0f);
        setNormalised (processor, "harmonicId", 1.0f);
        setNormalised (processor, "transientBoostId", 1.0f);
        setNormalised (processor, "dryWetId", 1.0f);
    }
}

void runAndReport (benchmark::State& state, TemplateEffectAudioProcessor& processor)
{
    const int blockSize = static_cast<int> (state.range (2));
    runBlocks (state, processor, blockSize);
    state.counters["realtime_factor"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                            benchmark::Counter::kIsRate);
}

void processBlock (benchmark::State& state)
{
    TemplateEffectAudioProcessor processor;
    prepareFromArguments (processor, state);
    runAndReport (state, processor);
}

// A block while the host's bypass rests (on for longer than its fade takes to come to
// rest): what a bypassed instance in a session costs.
void restedBypassBlock (benchmark::State& state)
{
    TemplateEffectAudioProcessor processor;
    prepareFromArguments (processor, state);
    setNormalised (processor, "host_bypass", 1.0f);

    const int blockSize = static_cast<int> (state.range (2));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    // The fade reaches exactly zero about 3.1 s after bypass goes on.
    for (int done = 0; done < static_cast<int> (4.0 * sampleRate); done += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
        processor.processBlock (buffer, midi);
    }
    if (!processor.effect.bypassHasSettled())
        state.SkipWithError ("bypass has not come to rest");

    runAndReport (state, processor);
}

// A block whose parameter dispatch switches between 1x and 4x, as automation of the factor
// does: the switch itself on the audio thread, then the block at the new factor.
void factorSwitchBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));

    TemplateEffectAudioProcessor processor;
    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    bool fourTimes = false;

    for (auto _ : state)
    {
        state.PauseTiming();
        fourTimes = !fourTimes;
        setNormalised (processor, "oversampleId", fourTimes ? 1.0f : 0.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// A block at 4x in which bypass switches on, as a host's A/B comparison does: the dry side
// of the fade catches up on the latest input, then both sides are down-sampled.
void bypassSwitchBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));

    TemplateEffectAudioProcessor processor;
    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    setNormalised (processor, "oversampleId", 1.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    const auto fill = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        // Back on and at rest, with the fade's dry side stopped.
        setNormalised (processor, "host_bypass", 0.0f);
        for (int settle = 0; settle < 32; ++settle)
        {
            fill();
            processor.processBlock (buffer, midi);
        }
        setNormalised (processor, "host_bypass", 1.0f);
        fill();
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (bypassSwitchBlock)->Arg (512)->ArgName ("block")->Unit (benchmark::kMicrosecond);
BENCHMARK (factorSwitchBlock)->Arg (512)->ArgName ("block")->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlock)
    ->ArgsProduct ({{0, 1, 2}, {0, 1}, {64, 512}})
    ->ArgNames ({"factorExp", "heavy", "block"})
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (restedBypassBlock)
    ->ArgsProduct ({{0, 1, 2}, {0, 1}, {512}})
    ->ArgNames ({"factorExp", "heavy", "block"})
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInFreshHome (argc, argv, "oxal-bench-home");
}
