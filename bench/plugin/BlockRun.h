#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <vector>

/** Times host blocks through a prepared processor, reporting nanoseconds per sample.
    The inputs are made up front, since pausing the clock every block costs more than a
    small block: quiet noise with a loud block every 8, so the compressor keeps moving. */
inline void runBlocks (benchmark::State& state, juce::AudioProcessor& processor, int blockSize)
{
    constexpr int numInputs = 64;
    std::vector<juce::AudioBuffer<float>> inputs;
    juce::Random random (1);
    for (int b = 0; b < numInputs; ++b)
    {
        auto& input = inputs.emplace_back (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i,
                                 (random.nextFloat() * 2.0f - 1.0f) * ((b % 8) == 0 ? 0.9f : 0.1f));
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        const auto& input = inputs[static_cast<size_t> (block++ % numInputs)];
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, blockSize);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["ns_per_sample"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
