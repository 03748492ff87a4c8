// The oversampler alone, up and down over one stereo block: ours against the framework's
// Oversampling<float> with the same filters, at 2x and 4x.

#include "StereoOversampler.h"

#include <benchmark/benchmark.h>

namespace
{
// The size of the noise input and of each prepare call.
constexpr int blockSize = 512;

// Seed 1 gives the same stereo noise in [-1, 1) on every run.
juce::AudioBuffer<float> noise()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

void setCounters (benchmark::State& state)
{
    // Each iteration moves blockSize samples; the rate is then inverted, giving time per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Serves either oversampler through the same processSamplesUp and processSamplesDown calls; the
// input is copied back each iteration because down-sampling writes into buffer.
template <typename Oversampler>
void run (benchmark::State& state, Oversampler& oversampler)
{
    const auto input = noise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Denormals stay off for the whole timed loop.
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, blockSize);
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCounters (state);
}

void stereoOversampler (benchmark::State& state)
{
    StereoOversampler oversampler (2, static_cast<int> (state.range (0)));
    oversampler.prepare (blockSize);
    run (state, oversampler);
}

// The range check the processor makes after every block, whatever its size.
void stereoOversamplerStateCheck (benchmark::State& state)
{
    StereoOversampler oversampler (2, static_cast<int> (state.range (0)));
    oversampler.prepare (blockSize);
    for (auto _ : state)
        benchmark::DoNotOptimize (oversampler.hasStateBelow (1e15f));
}

void frameworkOversampler (benchmark::State& state)
{
    // Two channels, the range as the factor exponent (1 for 2x, 2 for 4x), half-band polyphase IIR
    // filters, maximum quality and integer latency.
    juce::dsp::Oversampling<float> oversampler (
        2, static_cast<size_t> (state.range (0)),
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    oversampler.initProcessing (blockSize);
    run (state, oversampler);
}
} // namespace

BENCHMARK (stereoOversampler)
    ->ArgName ("factorExp")
    ->DenseRange (1, 2)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (stereoOversamplerStateCheck)->ArgName ("factorExp")->DenseRange (1, 2);
BENCHMARK (frameworkOversampler)
    ->ArgName ("factorExp")
    ->DenseRange (1, 2)
    ->Unit (benchmark::kMicrosecond);

// Uses the benchmark library's own main, so unlike the other benchmarks no fresh home folder is
// set up.
BENCHMARK_MAIN();
