/*
 * Times the effect's two sample stages on their own, using a synthetic drum loop at 48 and 192 kHz
 * with a default and a heavy parameter set, and also times its range check. Each benchmark builds
 * one effect through makeEffect, which applies a settings function before both prepare calls. It
 * then pushes the same signal through in blocks, either with runStage or with both stages while
 * the effect is inactive. Untimed warm-up passes come first, so the timed passes start from a
 * state that is already moving. Results are reported as time per sample through reportPerSample.
 */
#include "VexorEffect.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// 4096 samples is a multiple of both block sizes used here (512 and 64), so every block handed to
// a stage is full; it is about 85 ms at 48 kHz.
constexpr int signalLength = 4096;

// Decaying noise bursts a few milliseconds apart: keeps the detector, the gain
// computer, the punch envelopes and the limiter all moving.
std::vector<double> drumLoop (double sampleRate)
{
    std::vector<double> out (signalLength);
    // A fixed seed gives every run and every benchmark the same signal.
    uint32_t seed = 12345;
    // One burst per period: 960 samples at 48 kHz and 3840 at 192 kHz, so the 4096 samples hold
    // about four bursts at 48 kHz but only about one at 192 kHz.
    const int period = static_cast<int> (sampleRate * 0.02);
    for (int i = 0; i < signalLength; ++i)
    {
        // This is a linear congruential step, and unsigned arithmetic wraps it modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // Maps the 32-bit state from [0, 2^32) onto [-1, 1).
        const double noise = static_cast<double> (seed) / 2147483648.0 - 1.0;
        // The 1.2 gain lets peaks exceed full scale; the envelope restarts every period and falls
        // to e^-3 (about 0.05) by its end, since 0.02 s times 150 is 3.
        out[static_cast<size_t> (i)] = 1.2 * noise * std::exp (-(i % period) / sampleRate * 150.0);
    }
    return out;
}

// What the parameter defaults produce.
void defaultSettings (VexorEffect& e)
{
    e.mix = 0.5;
    e.amount = 0.5;
    e.compressor.amount = 0.5;
    e.compressor.ratio = 12.0;
    e.compressor.attackMs = 23.0;
    e.compressor.releaseMs = 80.0;
    e.compressor.updateStyle();
    // Works out to 0.2 + 0.7 * 0.62 = 0.634.
    e.compressor.autoGain = 0.2 + 0.7 * 0.62;
    e.compressor.harmonicsCompensation = 0.28;
    for (Biquad* shelf : {&e.compressor.tiltLowShelf, &e.compressor.tiltHighShelf})
    {
        shelf->gainDb = 0.0;
        shelf->update();
    }
    for (Biquad* shelf : {&e.shapeHighShelf, &e.shapeLowShelf})
    {
        shelf->gainDb = 2.97;
        shelf->update();
    }
    e.punch.amount = 0.0;
    e.wetGain.target.store (1.0);
}

// Starts from the defaults, so only the fields set below differ.
void heavySettings (VexorEffect& e)
{
    defaultSettings (e);
    e.amount = 1.0;
    e.compressor.amount = 1.0;
    e.compressor.ratio = 20.0;
    e.compressor.harmonics = 1.0;
    e.punch.amount = 0.6;
    e.wetGain.target.store (0.5623);
}

std::unique_ptr<VexorEffect> makeEffect (void (*settings) (VexorEffect&), double rate)
{
    auto effect = std::make_unique<VexorEffect>();
    // Settings are in place before prepare and prepareOutput run.
    settings (*effect);
    effect->prepare (rate);
    effect->prepareOutput (rate);
    return effect;
}

void reportPerSample (benchmark::State& state)
{
    // Counts signalLength samples per iteration as a rate, then inverts it, so the counter reads
    // as time per sample rather than samples per second.
    state.counters["per_sample"] = benchmark::Counter (
        signalLength, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using Stage = void (*) (VexorEffect&, double*, double*, size_t, int);

// Runs the signal through one stage in blocks, the way the processor drives the engine.
void runStage (benchmark::State& state, void (*settings) (VexorEffect&), double rate, Stage stage,
               size_t blockSize)
{
    auto effect = makeEffect (settings, rate);
    const auto signal = drumLoop (rate);
    std::vector<double> left (signal.size());
    std::vector<double> right (signal.size());
    // Each pass refills both channels, since the stage writes in place; right is 0.7 times left so
    // the two channels differ.
    const auto pass = [&] (double& sum)
    {
        for (size_t i = 0; i < signal.size(); ++i)
        {
            left[i] = signal[i];
            right[i] = 0.7 * signal[i];
        }
        for (size_t start = 0; start < signal.size(); start += blockSize)
            stage (*effect, left.data() + start, right.data() + start,
                   std::min (blockSize, signal.size() - start), 2);
        // Summing the last sample of each pass and passing the total to DoNotOptimize keeps the
        // processing from being optimised away.
        sum += left.back() + right.back();
    };

    // Let the start-up glides finish so the steady per-sample cost is measured.
    double sum = 0.0;
    // 50 passes are 204,800 samples: about 4.3 s of audio at 48 kHz but only about 1.1 s at 192
    // kHz.
    for (int warmUp = 0; warmUp < 50; ++warmUp)
        pass (sum);

    for (auto _ : state)
        pass (sum);

    benchmark::DoNotOptimize (sum);
    reportPerSample (state);
}

void process (benchmark::State& state, void (*settings) (VexorEffect&), double rate,
              size_t blockSize = 512)
{
    runStage (
        state, settings, rate,
        [] (VexorEffect& e, double* l, double* r, size_t n, int channels)
        { e.processSamples (l, r, n, channels); },
        blockSize);
}

void processOutput (benchmark::State& state, void (*settings) (VexorEffect&), double rate,
                    size_t blockSize = 512)
{
    runStage (
        state, settings, rate,
        [] (VexorEffect& e, double* l, double* r, size_t n, int channels)
        { e.processOutputSamples (l, r, n, channels); },
        blockSize);
}

// Both stages while bypass rests, as the processor drives them: an instance a host keeps
// bypassed.
void processRestingOnBypass (benchmark::State& state, void (*settings) (VexorEffect&), double rate)
{
    auto effect = makeEffect (settings, rate);
    // Set after makeEffect, so both prepare calls ran with the effect active.
    effect->active = false;
    const auto signal = drumLoop (rate);
    std::vector<double> left (signal.size());
    std::vector<double> right (signal.size());
    constexpr size_t blockSize = 512;
    const auto pass = [&] (double& sum)
    {
        for (size_t i = 0; i < signal.size(); ++i)
        {
            left[i] = signal[i];
            right[i] = 0.7 * signal[i];
        }
        for (size_t start = 0; start < signal.size(); start += blockSize)
        {
            const size_t n = std::min (blockSize, signal.size() - start);
            effect->processSamples (left.data() + start, right.data() + start, n, 2);
            // The output stage also receives the same left and right buffers as its two extra
            // pointers.
            effect->processOutputSamples (left.data() + start, right.data() + start, n, 2,
                                          left.data() + start, right.data() + start);
        }
        sum += left.back() + right.back();
    };

    // The fade reaches exactly zero about 3.1 s after bypass goes on.
    double sum = 0.0;
    // Runs passes until at least 4 s of audio has gone through: at 48 kHz that is 47 passes, or
    // 192,512 samples.
    for (int warmUp = 0; warmUp * signalLength < static_cast<int> (4.0 * rate); ++warmUp)
        pass (sum);
    // After SkipWithError, the timed loop below runs no iterations.
    if (!effect->bypassHasSettled())
        state.SkipWithError ("bypass has not come to rest");

    for (auto _ : state)
        pass (sum);

    benchmark::DoNotOptimize (sum);
    reportPerSample (state);
}

// The range check the processor makes after every block, whatever its size.
void stateCheck (benchmark::State& state)
{
    // Nothing is processed, so the check runs on the state that prepare left.
    auto effect = makeEffect (heavySettings, 48000.0);
    for (auto _ : state)
        benchmark::DoNotOptimize (effect->hasStateInRange());
}
} // namespace

// Arguments after the name are passed on to the function; where no block size is given, the
// default of 512 applies.
BENCHMARK_CAPTURE (process, default_48k, defaultSettings, 48000.0);
BENCHMARK_CAPTURE (process, default_192k, defaultSettings, 192000.0);
BENCHMARK_CAPTURE (process, heavy_48k, heavySettings, 48000.0);
BENCHMARK_CAPTURE (process, heavy_192k, heavySettings, 192000.0);
BENCHMARK_CAPTURE (processOutput, default_48k, defaultSettings, 48000.0);
BENCHMARK_CAPTURE (processOutput, heavy_48k, heavySettings, 48000.0);
// Small host blocks show what each call costs beyond its samples.
BENCHMARK_CAPTURE (process, default_48k_block64, defaultSettings, 48000.0, 64);
BENCHMARK_CAPTURE (processOutput, default_48k_block64, defaultSettings, 48000.0, 64);
BENCHMARK_CAPTURE (processRestingOnBypass, default_48k, defaultSettings, 48000.0);
BENCHMARK_CAPTURE (processRestingOnBypass, heavy_48k, heavySettings, 48000.0);
BENCHMARK (stateCheck);
