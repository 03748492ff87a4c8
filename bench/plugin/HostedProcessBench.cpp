// Cost of one host block through the built VST3, loaded with the framework's hosting the
// way a host loads it: the wrapper's per-block work included. 48 kHz stereo, default
// settings, each factor, blocks 64 and 512. OXAL_BENCH_PLUGIN names another build to compare.

#include "BenchmarkMain.h"
#include "BlockRun.h"
#include "HostedPlugin.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;

juce::File pluginFile()
{
    if (const char* other = std::getenv ("OXAL_BENCH_PLUGIN"))
        return juce::File (other);
    return juce::File (OXAL_VST3_PATH);
}

void hostedBlock (benchmark::State& state)
{
    const int factorExponent = static_cast<int> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));

    juce::String error;
    auto plugin = HostedPlugin::load (pluginFile(), sampleRate, blockSize, 2, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    if (auto* oversample = HostedPlugin::findParameter (*plugin, "oversampleId"))
        oversample->setValueNotifyingHost (static_cast<float> (factorExponent) * 0.5f);

    runBlocks (state, *plugin, blockSize);
    plugin->releaseResources();
}
} // namespace

BENCHMARK (hostedBlock)
    ->ArgsProduct ({{0, 1, 2}, {64, 512}})
    ->ArgNames ({"factorExp", "block"})
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInFreshHome (argc, argv, "oxal-hosted-bench-home");
}
