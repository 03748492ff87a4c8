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
    lastDryLeft = fresh.lastDryLeft;
    lastDryRight = fresh.lastDryRight;
}

bool VexorEffect::hasFiniteState() const
{
    const double infinity = std::numeric_limits<double>::infinity();
    return hasStateBelow (infinity, infinity, infinity);
}

bool VexorEffect::hasStateInRange() const
{
    // The side chain hears the dry input, up to 3.9 times inputLimit after up-sampling, and
    // its filters raise no input more than 7.4 times over: 3.1e7 at most.
    constexpr double sidechainLimit = 1e10;
    // The wet path leaves the compressor within its make-up, +64.8 dB at most (the
    // saturation stays within 1 and the reduction only lowers it), and the shelves raise
    // no input more than 7.5 times over: 1.3e4 at most, in the punch followers too.
    constexpr double shapeLimit = 1e7;
    // Levels of float samples stay below 771 dB; a new compressor's reduction, while its
    // ratio still glides up from 0, below about 2000 dB.
    constexpr double levelLimitDb = 1e6;
    return hasStateBelow (sidechainLimit, shapeLimit, levelLimitDb);
}

bool VexorEffect::hasStateBelow (double sidechainLimit, double shapeLimit,
                                 double levelLimitDb) const
{
    if (!(compressor.hasStateBelow (sidechainLimit, levelLimitDb) &&
          shapeHighShelf.hasStateBelow (shapeLimit) && shapeLowShelf.hasStateBelow (shapeLimit)))
        return false;

    for (const auto* smoother : {&mixSmoother, &activeSmoother, &outputActiveSmoother,
                                 &outputGain.smoother, &wetGain.smoother})
        if (!(std::isfinite (smoother->current) && std::isfinite (smoother->previous)))
            return false;

    for (const double v : {punch.fastEnvelope.state, punch.slowEnvelope.state})
        if (!(std::abs (v) < shapeLimit))
            return false;

    // Input samples, as the dry side chain hears them.
    for (const double v : {lastDryLeft, lastDryRight})
        if (!(std::abs (v) < sidechainLimit))
            return false;

    for (const double db :
         {limiter.envelope.state, outputMeter.envelope.state, outputMeter.levelDb.load(),
          grHold.value.load(), outputPeakHold.value.load()})
        if (!(std::abs (db) < levelLimitDb))
            return false;
    return true;
}

void VexorEffect::process (double& left, double& right, int numChannels)
{
    processSamples (&left, &right, 1, numChannels);
}

void VexorEffect::processOutput (double& left, double& right, int numChannels)
{
    const double dryLeft = lastDryLeft;
    const double dryRight = lastDryRight;
    processOutputSamples (&left, &right, 1, numChannels, &dryLeft, &dryRight);
}

bool VexorEffect::bypassHasSettled() const noexcept
{
    return outputActiveSmoother.settled() && outputActiveSmoother.current == 0.0;
}

bool VexorEffect::needsDryInput() const noexcept
{
    if (active)
        return outputActiveSmoother.current != 1.0;
    return !(bypassHasSettled() || startsBypassed());
}

void VexorEffect::restOnBypass() noexcept
{
    activeSmoother.snapTo (1.0);
    outputActiveSmoother.snapTo (0.0);
}

namespace
{
using Vexor::DoublePair;

// Steps a crossfade through up to n samples and returns how many are to be processed: once
// it has settled on bypass, the remaining samples take the dry signal and nothing else
// advances. `steady` tells whether every value is the same.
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

// A chunk of samples on its way through the oversampled stage: read and compressed in one
// pass of the loop in processSamplesFlushing, then shaped, punched, blended and written in
// the next.
template <typename Sample>
struct Chunk
{
    Sample* left;
    Sample* right;
    size_t n;
    // The bypass crossfade, and whether it rests through the chunk.
    double a[Vexor::chunkLength];
    bool aSteady;
    DoublePair in[Vexor::chunkLength];
    DoublePair dry[Vexor::chunkLength];
    // The wet path.
    DoublePair w[Vexor::chunkLength];
};

// The oversampled stage over one run of samples, in steps named after their part of the
// plain per-sample model it is tested against (refmodel::ReferenceModel::process and
// refmodel::Compressor::processSample in tests/dsp/ReferenceModel.cpp). States carried from
// sample to sample are copied in here and handed back by finish(), so they can stay in
// registers.
template <bool flushSubnormals>
class OversampledRun
{
public:
    OversampledRun (VexorEffect& effectToRun, KVComp::Run& compressorRun)
        : e (effectToRun)
        , comp (compressorRun)
        , highShelf (e.shapeHighShelf)
        , lowShelf (e.shapeLowShelf)
        , grEnvelope (e.compressor.grEnvelope)
        , grMeterEnvelope (e.compressor.grMeterEnvelope)
        , followers (e.punch.fastEnvelope, e.punch.slowEnvelope)
        , grHoldSteps (e.grHold)
        , lastMeterDb (e.compressor.gainReductionMeterDb)
        , mixTarget (e.solo ? 1.0 : e.mix.load())
        , wetTarget (e.wetGain.target.load (std::memory_order_relaxed))
    {
    }

    // A new engine's fade-in, dry pair.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void crossfadeAndRead (Chunk<Sample>& c, Sample* left, Sample* right,
                                               size_t length, bool mono)
    {
        c.aSteady = e.activeSmoother.process (1.0, c.a, length);
        readInput (c, left, right, length, mono);
    }

    // The input alone: while bypass rests the engine only follows it.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void readInput (Chunk<Sample>& c, Sample* left, Sample* right,
                                        size_t length, bool mono)
    {
        c.left = left;
        c.right = right;
        c.n = length;
        for (size_t i = 0; i < c.n; ++i)
            read (c.left, c.right, mono, i, c.in[i], c.dry[i]);
    }

    // Compressor: side chain, detector, amount and ratio glides.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void detect (const Chunk<Sample>& c)
    {
        comp.template detect<flushSubnormals> (c.dry, c.n);
    }

    // Compressor: gain computer and its envelope, the reduction meter, the reduction hold.
    VEXOR_ALWAYS_INLINE void reduce (size_t i)
    {
        lastMeterDb = -grMeterEnvelope.processSteady (comp.reduce (i, grEnvelope));
        grHoldSteps.process (lastMeterDb);
    }

    // The gain computer and its envelope alone: the meters stand still while bypass rests.
    VEXOR_ALWAYS_INLINE void follow (size_t i) { comp.reduce (i, grEnvelope); }

    // Compressor: saturation, gain and make-up, into the wet path.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void saturate (Chunk<Sample>& c)
    {
        comp.powers (c.n);
        comp.output (c.dry, c.w, c.n);
    }

    // Shape shelves, then the punch followers of the shaped level.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void shapeAndFollow (Chunk<Sample>& c, size_t i, DoublePair* levels)
    {
        const DoublePair w = lowShelf.template process<flushSubnormals> (
            highShelf.template process<flushSubnormals> (c.w[i]));
        c.w[i] = w;
        const DoublePair magnitude = abs (w);
        levels[i] = followers.process ((magnitude.first() + magnitude.second()) * 0.5);
    }

    // Punch gains.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void punch (Chunk<Sample>& c, const DoublePair* levels)
    {
        double p[Vexor::chunkLength];
        if (e.punch.gains (levels, p, c.n))
            for (size_t i = 0; i < c.n; ++i)
                c.w[i] = c.w[i] * DoublePair::both (p[i]);
    }

    // Wet gain, dry/wet mix, bypass crossfade, written out.
    template <typename Sample>
    VEXOR_ALWAYS_INLINE void blend (const Chunk<Sample>& c)
    {
        double d[Vexor::chunkLength];
        const bool wetSteady = e.wetGain.smoother.process (wetTarget, d, c.n);
        double m[Vexor::chunkLength];
        const bool mixSteady = e.mixSmoother.process (mixTarget, m, c.n);

        const auto blendOne = [&c] (size_t i, double wetGainNow, double mixNow, double a)
        {
            const DoublePair wet = c.w[i] * DoublePair::both (wetGainNow);
            write (DoublePair::both (a) * (DoublePair::both (mixNow) * wet +
                                           DoublePair::both (1.0 - mixNow) * c.dry[i]) +
                       DoublePair::both (1.0 - a) * c.in[i],
                   c.left, c.right, i);
        };
        // Usually all three glides rest for the whole chunk.
        if (wetSteady && mixSteady && c.aSteady)
            for (size_t i = 0; i < c.n; ++i)
                blendOne (i, d[0], m[0], c.a[0]);
        else
            for (size_t i = 0; i < c.n; ++i)
                blendOne (i, d[i], m[i], c.a[i]);
    }

    // The wet gain and dry/wet glides over n samples whose blend is not needed.
    void glide (size_t n)
    {
        e.wetGain.smoother.advance (wetTarget, n);
        e.mixSmoother.advance (mixTarget, n);
    }

    template <typename Sample>
    void finish (const Chunk<Sample>* last, double& dryLeft, double& dryRight)
    {
        if (last != nullptr && last->n > 0)
        {
            dryLeft = last->dry[last->n - 1].first();
            dryRight = last->dry[last->n - 1].second();
        }
        comp.finish();
        grHoldSteps.finish();
        highShelf.storeState (e.shapeHighShelf);
        lowShelf.storeState (e.shapeLowShelf);
        e.compressor.grEnvelope = grEnvelope;
        e.compressor.grMeterEnvelope = grMeterEnvelope;
        followers.storeState (e.punch.fastEnvelope, e.punch.slowEnvelope);
        e.compressor.gainReductionMeterDb = lastMeterDb;
    }

private:
    VexorEffect& e;
    // Kept apart: its steps are not all inlined, and the states here would have to follow
    // it into memory.
    KVComp::Run& comp;
    StereoBiquad highShelf;
    StereoBiquad lowShelf;
    Envelope grEnvelope;
    Envelope grMeterEnvelope;
    EnvelopePair followers;
    Vexor::Metering::GrMaxValueDetector<1, -96>::Steps grHoldSteps;
    double lastMeterDb;
    // Controls only change between runs.
    const double mixTarget;
    const double wetTarget;
};

// Shorter runs are cheaper in one chunk than in two.
constexpr size_t minimumSplitRun = 16;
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
    if (startsBypassed())
        restOnBypass();
    if (!active && bypassHasSettled())
        runOversampled<flushSubnormals, true> (left, right, numSamples, numChannels);
    else
        runOversampled<flushSubnormals, false> (left, right, numSamples, numChannels);
}

template <bool flushSubnormals, bool following, typename Sample>
void VexorEffect::runOversampled (Sample* left, Sample* right, size_t numSamples, int numChannels)
{
    // Following, while bypass rests, the samples pass through untouched, and the followers
    // keep following them, so that coming back after a long bypass does not start from what
    // they heard before it: the detector and its reduction always, the wet path into the
    // punch followers while punch uses them. The controls keep gliding; the meters stand
    // still.
    const bool mono = numChannels == 1;
    const bool wetPath = !following || punch.amount != 0.0;
    KVComp::Run compressorRun (compressor);
    OversampledRun<flushSubnormals> run (*this, compressorRun);

    // Each pass of the loop takes a new chunk through the compressor's side chain and
    // detector, then steps its gain computer side by side with the shape shelves and punch
    // followers of the chunk before: two chains of dependent steps that overlap.
    // A run that fits in one chunk is taken in two, or nothing would overlap. The first
    // holds a multiple of four samples, so the fast functions group the samples as they
    // would in one chunk and the results stay the same to the bit.
    const size_t chunkLength = numSamples > Vexor::chunkLength || numSamples < minimumSplitRun
                                   ? Vexor::chunkLength
                                   : (numSamples / 2 + 2) / 4 * 4;

    Chunk<Sample> chunks[2];
    Chunk<Sample>* pending = nullptr;
    const Chunk<Sample>* last = nullptr;
    int nextSlot = 0;
    size_t start = 0;
    for (;;)
    {
        Chunk<Sample>* next = nullptr;
        if (start < numSamples)
        {
            Chunk<Sample>& c = chunks[nextSlot];
            nextSlot ^= 1;
            const size_t length = std::min (chunkLength, numSamples - start);
            Sample* r = right != nullptr ? right + start : nullptr;
            if constexpr (following)
                run.readInput (c, left + start, r, length, mono);
            else
                run.crossfadeAndRead (c, left + start, r, length, mono);
            last = &c;
            start += length;
            if (c.n > 0)
            {
                run.detect (c);
                next = &c;
            }
        }
        if (next == nullptr && pending == nullptr)
            break;

        const size_t nextN = next != nullptr ? next->n : 0;
        const size_t pendingN = pending != nullptr && wetPath ? pending->n : 0;
        DoublePair levels[Vexor::chunkLength];
        for (size_t i = 0; i < std::max (nextN, pendingN); ++i)
        {
            if (i < nextN)
            {
                if constexpr (following)
                    run.follow (i);
                else
                    run.reduce (i);
            }
            if (i < pendingN)
                run.shapeAndFollow (*pending, i, levels);
        }

        if constexpr (!following)
        {
            if (pending != nullptr)
            {
                run.punch (*pending, levels);
                run.blend (*pending);
            }
        }
        if (next != nullptr && wetPath)
            run.saturate (*next);
        pending = next;
    }
    if constexpr (following)
        run.glide (numSamples);
    run.finish (last, lastDryLeft, lastDryRight);
}

void VexorEffect::relaxOutput (size_t numSamples) noexcept
{
    // Nothing reaches the limiter while bypass rests: it lets go, and catches the first
    // sample over the ceiling at once when the bypass ends. The output gain keeps gliding.
    Envelope limiterEnvelope = limiter.envelope;
    for (size_t i = 0; i < numSamples && limiterEnvelope.state != 0.0; ++i)
        limiterEnvelope.processSteady (0.0);
    limiter.envelope = limiterEnvelope;

    outputGain.smoother.advance (outputGain.mute ? 0.0 : outputGain.gain, numSamples);
}

template <typename Sample>
void VexorEffect::processOutputSamples (Sample* left, Sample* right, size_t numSamples,
                                        int numChannels, const Sample* dryLeft,
                                        const Sample* dryRight)
{
    constexpr size_t chunk = Vexor::chunkLength;
    const bool mono = numChannels == 1;
    // Settled before this run: the oversampled stage has passed the input through, and so
    // does this one.
    if (startsBypassed())
        restOnBypass();
    if (!active && bypassHasSettled())
    {
        relaxOutput (numSamples);
        return;
    }

    const bool hasDry = dryLeft != nullptr;
    for (size_t start = 0; start < numSamples; start += chunk)
    {
        Sample* l = left + start;
        Sample* r = right != nullptr ? right + start : nullptr;
        const Sample* dl = hasDry ? dryLeft + start : nullptr;
        const Sample* dr = hasDry && dryRight != nullptr ? dryRight + start : nullptr;

        const size_t length = std::min (chunk, numSamples - start);
        double a[chunk];
        bool steady = false;
        const size_t n = stepCrossfade (outputActiveSmoother, active, a, length, steady);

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

        double og[chunk];
        outputGain.process (og, n);

        double v[chunk];
        Vexor::Metering::MaxValueDetector<1, -96>::Steps peakHold (outputPeakHold);
        for (size_t i = 0; i < n; ++i)
        {
            const DoublePair y =
                Vexor::OutputLimiter::apply (x[i], limGain[i]) * DoublePair::both (og[i]);
            const DoublePair magnitude = abs (y);
            v[i] = (magnitude.first() + magnitude.second()) * 0.5;
            peakHold.process (v[i]);

            // Fully on, the output is y alone; the dry pair is only read while it counts.
            DoublePair other = x[i];
            if (a[i] != 1.0 && hasDry)
            {
                DoublePair dryIn;
                read (dl, dr, mono, i, dryIn, other);
            }
            write (DoublePair::both (1.0 - a[i]) * other + DoublePair::both (a[i]) * y, l, r, i);
        }
        peakHold.finish();
        outputMeter.process (v, n);

        if (n < length)
        {
            // Settled on bypass here: the rest of the run is the dry pair.
            if (hasDry)
                for (size_t i = start + n; i < numSamples; ++i)
                {
                    DoublePair dryIn, dry;
                    read (dryLeft, dryRight, mono, i, dryIn, dry);
                    write (dry, left, right, i);
                }
            break;
        }
    }
}

template void VexorEffect::processSamples (float*, float*, size_t, int);
template void VexorEffect::processSamples (double*, double*, size_t, int);
template void VexorEffect::processOutputSamples (float*, float*, size_t, int, const float*,
                                                 const float*);
template void VexorEffect::processOutputSamples (double*, double*, size_t, int, const double*,
                                                 const double*);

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
