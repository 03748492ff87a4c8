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

void processBlock (benchmark::State& state)
{
    const int factorExponent = static_cast<int> (state.range (0));
    const bool heavy = state.range (1) != 0;
    const int blockSize = static_cast<int> (state.range (2));

    TemplateEffectAudioProcessor processor;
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

    runBlocks (state, processor, blockSize);
    state.counters["realtime_factor"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                            benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlock)
    ->ArgsProduct ({{0, 1, 2}, {0, 1}, {64, 512}})
    ->ArgNames ({"factorExp", "heavy", "block"})
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInFreshHome (argc, argv, "oxal-bench-home");
}
