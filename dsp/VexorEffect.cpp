#include "VexorEffect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>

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

void VexorEffect::reset()
{
    const VexorEffect fresh{};
    mixSmoother = fresh.mixSmoother;
    activeSmoother = fresh.activeSmoother;
    outputActiveSmoother = fresh.outputActiveSmoother;
    compressor.reset();
    outputGain.smoother = fresh.outputGain.smoother;
    shapeHighShelf.reset();
    shapeLowShelf.reset();
    outputMeter = fresh.outputMeter;
    limiter = fresh.limiter;
    grHold = fresh.grHold;
    outputPeakHold = fresh.outputPeakHold;
    punch.fastEnvelope.state = fresh.punch.fastEnvelope.state;
    punch.slowEnvelope.state = fresh.punch.slowEnvelope.state;
    wetGain.smoother = fresh.wetGain.smoother;
}

bool VexorEffect::hasFiniteState() const
{
    if (!(compressor.hasFiniteState() && shapeHighShelf.hasFiniteState() &&
          shapeLowShelf.hasFiniteState()))
        return false;

    for (const auto* smoother : {&mixSmoother, &activeSmoother, &outputActiveSmoother,
                                 &outputGain.smoother, &limiter.enableSmoother, &wetGain.smoother})
        if (!(std::isfinite (smoother->current) && std::isfinite (smoother->previous)))
            return false;

    for (const double v :
         {limiter.envelope.state, outputMeter.envelope.state, outputMeter.levelDb.load(),
          punch.fastEnvelope.state, punch.slowEnvelope.state, grHold.value.load(),
          outputPeakHold.value.load()})
        if (!std::isfinite (v))
            return false;
    return true;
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
// nothing else advances. `steady` tells whether every value is the same.
size_t stepCrossfade (Vexor::Smoothing::SmootherGeneric<double>& smoother, bool active, double* a,
                      size_t n, bool& steady)
{
    if (active)
    {
        steady = smoother.process (1.0, a, n);
        return n;
    }

    steady = false;
    for (size_t i = 0; i < n; ++i)
    {
        a[i] = smoother.process (0.0);
        if (smoother.settled())
            return i;
    }
    return n;
}

// Input sample i as the pair that came in and the pair the stage works on: for a mono
// buffer the left sample on both sides. A non-finite sample would stay in the filters and
// envelopes for good, so it is read as silence.
template <typename Sample>
VEXOR_ALWAYS_INLINE void read (const Sample* left, const Sample* right, bool mono, size_t i,
                               DoublePair& in, DoublePair& dry)
{
    const double l = left[i];
    const double r = right != nullptr ? static_cast<double> (right[i]) : 0.0;
    const DoublePair x = DoublePair::of (l, r);
    in = bitAnd (lessThan (abs (x), DoublePair::both (std::numeric_limits<double>::infinity())), x);
    dry = mono ? DoublePair::both (in.first()) : in;
}

template <typename Sample>
VEXOR_ALWAYS_INLINE void write (DoublePair out, Sample* left, Sample* right, size_t i)
{
    left[i] = static_cast<Sample> (out.first());
    if (right != nullptr)
        right[i] = static_cast<Sample> (out.second());
}
} // namespace

template <typename Sample>
void VexorEffect::processSamples (Sample* left, Sample* right, size_t numSamples, int numChannels)
{
    if (Vexor::hardwareFlushesSubnormals())
        processSamplesFlushing<false> (left, right, numSamples, numChannels);
    else
        processSamplesFlushing<true> (left, right, numSamples, numChannels);
}

template <bool flushSubnormals, typename Sample>
void VexorEffect::processSamplesFlushing (Sample* left, Sample* right, size_t numSamples,
                                          int numChannels)
{
    constexpr size_t chunkLength = Vexor::chunkLength;

    // Controls only change between runs.
    const double mixTarget = solo ? 1.0 : mix.load();
    const double wetTarget = wetGain.target.load (std::memory_order_relaxed);
    const bool mono = numChannels == 1;

    // A chunk of samples on its way through: read and compressed in one pass of the loop
    // below, shaped, punched, blended and written in the next. Each pass steps the
    // compressor's envelope through one chunk and the shaping and punch followers through
    // the chunk before, so the two chains of dependent steps run side by side.
    struct Chunk
    {
        Sample* left;
        Sample* right;
        size_t n;
        bool aSteady;
        double a[chunkLength];
        DoublePair in[chunkLength];
        DoublePair dry[chunkLength];
        DoublePair w[chunkLength];
    };
    Chunk chunks[2];
    Chunk* pending = nullptr;
    int nextSlot = 0;

    KVComp::Run comp (compressor);
    // States that steps carry from sample to sample, copied in and out so they can stay
    // in registers.
    StereoBiquad highShelf (shapeHighShelf);
    StereoBiquad lowShelf (shapeLowShelf);
    Envelope grEnvelope = compressor.grEnvelope;
    Envelope grMeterEnvelope = compressor.grMeterEnvelope;
    EnvelopePair followers (punch.fastEnvelope, punch.slowEnvelope);
    Vexor::Metering::GrMaxValueDetector<1, -96>::Steps grHoldSteps (grHold);
    double lastMeterDb = compressor.gainReductionMeterDb;

    size_t start = 0;
    bool bypassSettled = false;
    for (;;)
    {
        Chunk* next = nullptr;
        if (!bypassSettled && start < numSamples)
        {
            Chunk& c = chunks[nextSlot];
            nextSlot ^= 1;
            const size_t length = std::min (chunkLength, numSamples - start);
            c.left = left + start;
            c.right = right != nullptr ? right + start : nullptr;
            c.n = stepCrossfade (activeSmoother, active, c.a, length, c.aSteady);
            bypassSettled = c.n < length;
            start += length;

            if (c.n > 0)
            {
                for (size_t i = 0; i < c.n; ++i)
                    read (c.left, c.right, mono, i, c.in[i], c.dry[i]);
                comp.template detect<flushSubnormals> (c.dry, c.n);
                next = &c;
            }
        }
        if (next == nullptr && pending == nullptr)
            break;

        const size_t nextN = next != nullptr ? next->n : 0;
        const size_t pendingN = pending != nullptr ? pending->n : 0;
        DoublePair levels[chunkLength];
        for (size_t i = 0; i < std::max (nextN, pendingN); ++i)
        {
            if (i < nextN)
            {
                lastMeterDb = -grMeterEnvelope.processSteady (comp.reduce (i, grEnvelope));
                grHoldSteps.process (lastMeterDb);
            }
            if (i < pendingN)
            {
                const DoublePair w = lowShelf.template process<flushSubnormals> (
                    highShelf.template process<flushSubnormals> (pending->w[i]));
                pending->w[i] = w;
                const DoublePair magnitude = abs (w);
                const double e = (magnitude.first() + magnitude.second()) * 0.5;
                levels[i] = followers.process (e);
            }
        }

        if (pending != nullptr)
        {
            Chunk& c = *pending;
            const size_t n = c.n;

            double p[chunkLength];
            followers.storeState (punch.fastEnvelope, punch.slowEnvelope);
            if (punch.gains (levels, p, n))
                for (size_t i = 0; i < n; ++i)
                    c.w[i] = c.w[i] * DoublePair::both (p[i]);

            double d[chunkLength];
            const bool wetSteady = wetGain.smoother.process (wetTarget, d, n);
            double m[chunkLength];
            const bool mixSteady = mixSmoother.process (mixTarget, m, n);

            const auto blend = [&c] (size_t i, double wetGainNow, double mixNow, double a)
            {
                const DoublePair wet = c.w[i] * DoublePair::both (wetGainNow);
                write (DoublePair::both (a) * (DoublePair::both (mixNow) * wet +
                                               DoublePair::both (1.0 - mixNow) * c.dry[i]) +
                           DoublePair::both (1.0 - a) * c.in[i],
                       c.left, c.right, i);
            };
            // Usually all three glides rest for the whole chunk.
            if (wetSteady && mixSteady && c.aSteady)
                for (size_t i = 0; i < n; ++i)
                    blend (i, d[0], m[0], c.a[0]);
            else
                for (size_t i = 0; i < n; ++i)
                    blend (i, d[i], m[i], c.a[i]);
        }

        if (next != nullptr)
        {
            comp.powers (nextN);
            comp.output (next->dry, next->w, nextN);
        }
        pending = next;
    }

    comp.finish();
    grHoldSteps.finish();
    highShelf.storeState (shapeHighShelf);
    lowShelf.storeState (shapeLowShelf);
    compressor.grEnvelope = grEnvelope;
    compressor.grMeterEnvelope = grMeterEnvelope;
    followers.storeState (punch.fastEnvelope, punch.slowEnvelope);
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
        bool steady = false;
        const size_t n = stepCrossfade (outputActiveSmoother, active, a, length, steady);
        if (n == 0)
            break;

        DoublePair in[chunk];
        DoublePair x[chunk];
        double limGain[chunk];
        Envelope limiterEnvelope = limiter.envelope;
        for (size_t i = 0; i < n; ++i)
        {
            read (l, r, mono, i, in[i], x[i]);
            limGain[i] = limiterEnvelope.processSteady (
                Vexor::OutputLimiter::over (x[i], limiter.floorGain, limiter.floorDb));
        }
        limiter.envelope = limiterEnvelope;
        limiter.gains (limGain, n);

        double s[chunk];
        limiter.enableSmoother.process (1.0, s, n);
        double og[chunk];
        outputGain.process (og, n);

        double v[chunk];
        Vexor::Metering::MaxValueDetector<1, -96>::Steps peakHold (outputPeakHold);
        for (size_t i = 0; i < n; ++i)
        {
            const DoublePair y =
                Vexor::OutputLimiter::apply (x[i], limGain[i], s[i]) * DoublePair::both (og[i]);
            const DoublePair magnitude = abs (y);
            v[i] = (magnitude.first() + magnitude.second()) * 0.5;
            peakHold.process (v[i]);

            write (DoublePair::both (1.0 - a[i]) * x[i] + DoublePair::both (a[i]) * y, l, r, i);
        }
        peakHold.finish();
        outputMeter.process (v, n);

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
