#include "VexorEffect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

void VexorEffect::prepare (double rate)
{
    activeSmoother.setSampleRate (rate);
    mixSmoother.setSampleRate (rate);
    wetGain.smoother.setSampleRate (rate);
    compressor.prepare (rate);
    shapeHighShelf.prepare (rate);
    shapeLowShelf.prepare (rate);
    grHold.setSampleRate (rate);
    punch.fastEnvelope.setSampleRate (rate);
    punch.slowEnvelope.setSampleRate (rate);
}

void VexorEffect::prepareOutput (double rate)
{
    limiter.envelope.setSampleRate (rate);
    limiter.enableSmoother.setSampleRate (rate);
    outputActiveSmoother.setSampleRate (rate);
    outputGain.smoother.setSampleRate (rate);
    outputPeakHold.setSampleRate (rate);
    outputMeter.envelope.setSampleRate (rate);
}

void VexorEffect::process (double& left, double& right, int numChannels)
{
    processSamples (&left, &right, 1, numChannels);
}

void VexorEffect::processOutput (double& left, double& right, int numChannels)
{
    processOutputSamples (&left, &right, 1, numChannels);
}

namespace
{
using Vexor::DoublePair;

// Steps a bypass crossfade through up to n samples and returns how many are to be
// processed: once it has settled on bypass, the remaining samples pass untouched and
// nothing else advances.
size_t stepCrossfade (Vexor::Smoothing::SmootherGeneric<double>& smoother, bool active, double* a,
                      size_t n)
{
    if (active)
    {
        smoother.process (1.0, a, n);
        return n;
    }

    for (size_t i = 0; i < n; ++i)
    {
        a[i] = smoother.process (0.0);
        if (smoother.settled())
            return i;
    }
    return n;
}

template <typename Sample>
void readPairs (const Sample* left, const Sample* right, bool mono, DoublePair* in, DoublePair* dry,
                size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const double l = left[i];
        const double r = right != nullptr ? static_cast<double> (right[i]) : 0.0;
        in[i] = DoublePair::of (l, r);
        dry[i] = DoublePair::of (l, mono ? l : r);
    }
}

template <typename Sample>
void writePairs (const DoublePair* out, Sample* left, Sample* right, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = static_cast<Sample> (out[i].first());
        if (right != nullptr)
            right[i] = static_cast<Sample> (out[i].second());
    }
}
} // namespace

template <typename Sample>
void VexorEffect::processSamples (Sample* left, Sample* right, size_t numSamples, int numChannels)
{
    constexpr size_t chunk = Vexor::chunkLength;

    // Controls only change between runs.
    const double mixTarget = solo ? 1.0 : mix.load();
    const double wetTarget = wetGain.target.load (std::memory_order_relaxed);
    const bool mono = numChannels == 1;

    KVComp::Run comp (compressor);
    StereoBiquad highShelf (shapeHighShelf);
    StereoBiquad lowShelf (shapeLowShelf);
    double lastMeterDb = compressor.gainReductionMeterDb;

    for (size_t start = 0; start < numSamples; start += chunk)
    {
        Sample* l = left + start;
        Sample* r = right != nullptr ? right + start : nullptr;

        const size_t length = std::min (chunk, numSamples - start);
        double a[chunk];
        const size_t n = stepCrossfade (activeSmoother, active, a, length);
        if (n == 0)
            break;

        DoublePair in[chunk];
        DoublePair dry[chunk];
        readPairs (l, r, mono, in, dry, n);

        DoublePair w[chunk];
        double meterDb[chunk];
        comp.process (dry, w, meterDb, n);
        for (size_t i = 0; i < n; ++i)
            grHold.process (meterDb[i]);
        lastMeterDb = meterDb[n - 1];

        double gain[chunk];
        for (size_t i = 0; i < n; ++i)
        {
            w[i] = lowShelf.process (highShelf.process (w[i]));
            const DoublePair magnitude = abs (w[i]);
            gain[i] = (magnitude.first() + magnitude.second()) * 0.5;
        }

        double p[chunk];
        if (punch.process (gain, p, n))
            for (size_t i = 0; i < n; ++i)
                w[i] = w[i] * DoublePair::both (p[i]);

        wetGain.smoother.process (wetTarget, gain, n);
        double m[chunk];
        mixSmoother.process (mixTarget, m, n);

        for (size_t i = 0; i < n; ++i)
        {
            const DoublePair wet = w[i] * DoublePair::both (gain[i]);
            w[i] = DoublePair::both (a[i]) *
                       (DoublePair::both (m[i]) * wet + DoublePair::both (1.0 - m[i]) * dry[i]) +
                   DoublePair::both (1.0 - a[i]) * in[i];
        }
        writePairs (w, l, r, n);

        if (n < length)
            break;
    }

    comp.finish();
    highShelf.storeState (shapeHighShelf);
    lowShelf.storeState (shapeLowShelf);
    compressor.gainReductionMeterDb = lastMeterDb;
}

template <typename Sample>
void VexorEffect::processOutputSamples (Sample* left, Sample* right, size_t numSamples,
                                        int numChannels)
{
    constexpr size_t chunk = Vexor::chunkLength;
    const bool mono = numChannels == 1;

    for (size_t start = 0; start < numSamples; start += chunk)
    {
        Sample* l = left + start;
        Sample* r = right != nullptr ? right + start : nullptr;

        const size_t length = std::min (chunk, numSamples - start);
        double a[chunk];
        const size_t n = stepCrossfade (outputActiveSmoother, active, a, length);
        if (n == 0)
            break;

        DoublePair in[chunk];
        DoublePair x[chunk];
        readPairs (l, r, mono, in, x, n);

        DoublePair y[chunk];
        limiter.process (x, y, n);

        double og[chunk];
        outputGain.process (og, n);

        double v[chunk];
        for (size_t i = 0; i < n; ++i)
        {
            y[i] = y[i] * DoublePair::both (og[i]);
            const DoublePair magnitude = abs (y[i]);
            v[i] = (magnitude.first() + magnitude.second()) * 0.5;
            outputPeakHold.process (v[i]);
        }
        outputMeter.process (v, n);

        for (size_t i = 0; i < n; ++i)
            y[i] = DoublePair::both (1.0 - a[i]) * x[i] + DoublePair::both (a[i]) * y[i];
        writePairs (y, l, r, n);

        if (n < length)
            break;
    }
}

template void VexorEffect::processSamples (float*, float*, size_t, int);
template void VexorEffect::processSamples (double*, double*, size_t, int);
template void VexorEffect::processOutputSamples (float*, float*, size_t, int);
template void VexorEffect::processOutputSamples (double*, double*, size_t, int);

float VexorEffect::getGainReduction() const
{
    // Past this much reduction the display is full.
    constexpr double fullScaleDb = -28.0;

    const double gr = std::clamp (compressor.gainReductionMeterDb.load(), fullScaleDb, 0.0);
    return static_cast<float> (std::pow (mix.load(), 0.5) * gr / fullScaleDb);
}

float VexorEffect::getMix() const
{
    return static_cast<float> (mix.load());
}

float VexorEffect::getLevel() const
{
    return static_cast<float> (1.0 -
                               std::min (outputMeter.levelDb.load(), 0.0) / outputMeter.floorDb);
}

float VexorEffect::getAmount() const
{
    return static_cast<float> (amount.load());
}

float VexorEffect::getMaxValue (int index) const
{
    switch (index)
    {
        case 0:
            return static_cast<float> (grHold.value.load() * mix.load());
        case 1:
            return static_cast<float> (outputPeakHold.value.load());
        default:
            return 0.0f;
    }
}
