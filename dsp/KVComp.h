#pragma once

#include "Biquad.h"
#include "Chunks.h"
#include "DoublePair.h"
#include "Envelope.h"
#include "FastMath.h"
#include "LastValueCache.h"
#include "RelaxedAtomic.h"
#include "SmootherGeneric.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Stereo-linked compressor: one gain reduction for both channels, derived from a
// filtered copy of the input, with gain-reduction-driven saturation and make-up gain.
class KVComp
{
public:
    KVComp();
    virtual ~KVComp() = default;
    KVComp (const KVComp&) = default;
    KVComp& operator= (const KVComp&) = default;

    virtual void prepare (double rate);

    // Back to the state a new compressor starts in, keeping the settings; prepare it again
    // before use.
    void reset();

    // Whether the state is finite, with the filters' state words below filterLimit and the
    // levels and reductions below levelLimitDb in magnitude.
    bool hasStateBelow (double filterLimit, double levelLimitDb) const;

    // Applies attackMs / releaseMs to the gain-reduction envelope.
    void updateStyle();

    void processSample (double& left, double& right);

    // Runs many samples with the state in locals; processSample is one sample of it.
    class Run;

    double attackMs = 0.0;
    double releaseMs = 0.0;
    double amount = 0.0;
    Vexor::RelaxedAtomic<double> gainReductionMeterDb{0.0};
    double ratio = 12.0;
    double harmonics = 0.0;
    double harmonicsCompensation = 0.0;
    double autoGain = 0.55;
    double floorDb = -96.0;
    double floorGain = std::pow (10.0, -4.8);
    Envelope grEnvelope{23.0, 80.0, Vexor::logResidualTimeConstant};
    Vexor::Smoothing::SmootherGeneric<double> amountSmoother{20.0, 0.0};
    Vexor::Smoothing::SmootherGeneric<double> ratioSmoother{20.0, 0.0};
    Envelope grMeterEnvelope{0.0, 1000.0, Vexor::logResidualTimeConstant};
    Biquad sidechainLowShelf{Biquad::lowShelf, 250.0, 1.0, -6.0};
    Biquad tiltLowShelf{Biquad::lowShelf, 635.0, 1.0, -6.0};
    Biquad tiltHighShelf{Biquad::highShelf, 635.0, 1.0, -6.0};
    Biquad loPreserveHighPass{Biquad::highPass, 20.0, 0.5, 0.0};
    Biquad hiPreserveLowPass{Biquad::lowPass, 20000.0, 0.5, 0.0};

private:
    // The make-up only changes while the amount glides or a setting moves.
    Vexor::LastValueCache ratioPower;
    Vexor::LastValueCache amountPower;
    Vexor::LastValueCache makeupPower;
    // The gain computer's slope only changes while the ratio glides.
    Vexor::LastValueCache ratioSlope;
};

// The compressor over a run of samples, in steps a caller can interleave with other work:
// detect() runs the side chain and the detector (logarithms two samples at a time) and
// the glides of amount and ratio; reduce() is the gain computer and its envelope, one
// sample at a time; powers() turns the reductions into gains (powers of ten two at a
// time); output() saturates both channels of each sample and applies its gain. The filter
// states live in locals until finish() hands them back; the side chain runs as one chain
// of filters unless its filters were last run on their own.
class KVComp::Run
{
public:
    explicit Run (KVComp& compressorToRun)
        : c (compressorToRun)
        , sidechain ({&c.sidechainLowShelf, &c.hiPreserveLowPass, &c.loPreserveHighPass,
                      &c.tiltLowShelf, &c.tiltHighShelf})
        , ratioTerm (amountRangeDb * c.autoGain * c.ratioPower.get (c.ratio / 20.0, quarterPower))
    {
    }

    void finish()
    {
        if (sidechain.linked())
            sidechain.storeState();
    }

    // Side chain and detector for n (at most Vexor::chunkLength) stereo samples.
    template <bool flushSubnormals = true>
    void detect (const Vexor::DoublePair* in, size_t n)
    {
        using Vexor::DoublePair;

        // The detector hears a filtered copy; the audio itself never passes these filters.
        if (sidechain.linked())
        {
            sidechain.withSize (
                [&] (auto size)
                {
                    auto chain = sidechain;
                    for (size_t i = 0; i < n; ++i)
                    {
                        const DoublePair magnitude =
                            abs (chain.template process<size, flushSubnormals> (in[i]));
                        levelDb[i] = (magnitude.first() + magnitude.second()) * 0.5;
                    }
                    sidechain = chain;
                });
        }
        else
        {
            // The filters are copied in and out so their states can stay in registers. This
            // only happens until the states fit together again, after a sample or two, so
            // the copies are made here rather than for every run.
            StereoBiquad f1 (c.sidechainLowShelf);
            StereoBiquad f2 (c.hiPreserveLowPass);
            StereoBiquad f3 (c.loPreserveHighPass);
            StereoBiquad f4 (c.tiltLowShelf);
            StereoBiquad f5 (c.tiltHighShelf);
            for (size_t i = 0; i < n; ++i)
            {
                const DoublePair s = f5.process<flushSubnormals> (
                    f4.process<flushSubnormals> (f3.process<flushSubnormals> (
                        f2.process<flushSubnormals> (f1.process<flushSubnormals> (in[i])))));
                const DoublePair magnitude = abs (s);
                levelDb[i] = (magnitude.first() + magnitude.second()) * 0.5;
            }
            f1.storeState (c.sidechainLowShelf);
            f2.storeState (c.hiPreserveLowPass);
            f3.storeState (c.loPreserveHighPass);
            f4.storeState (c.tiltLowShelf);
            f5.storeState (c.tiltHighShelf);
        }

        const double floorGain = c.floorGain;
        const double floorDb = c.floorDb;
        Vexor::forEachPair (levelDb, n,
                            [floorGain, floorDb] (auto level)
                            {
                                using V = decltype (level);
                                return select (lessThan (level, V::both (floorGain)),
                                               V::both (floorDb),
                                               V::both (20.0) * Vexor::FastMath::log10 (level));
                            });

        c.amountSmoother.process (c.amount, amountNow, n);
        c.ratioSmoother.process (c.ratio, ratioNow, n);
    }

    // The gain computer for sample i of the last detected run: steps the reduction
    // envelope (the caller's copy, so it can stay in a register) and returns the reduction
    // in dB.
    VEXOR_ALWAYS_INLINE double reduce (size_t i, Envelope& grEnvelope)
    {
        const double a = amountNow[i];
        const double thresholdDb = a * -amountRangeDb;

        // The make-up follows the ratio setting at once, while the gain computer glides to
        // it; it only changes while the amount glides.
        if (!(a == makeupFor))
        {
            const double makeupDb = ratioTerm * c.amountPower.get (a, makeupCurve);
            makeup = c.makeupPower.get (makeupDb / 20.0, pow10);
            makeupFor = a;
        }
        makeupGain[i] = makeup;

        const double slope =
            c.ratioSlope.get (ratioNow[i], [] (double x) { return 1.0 - 1.0 / x; });
        const double y = (thresholdDb - levelDb[i]) * slope;
        const double gr = -std::min (0.0, y);

        const double g = grEnvelope.process (gr);
        reduction[i] = g;
        return g;
    }

    // Gains for the n samples reduced last. Drive the saturation harder the more we
    // compress, then hand most of that drive back: tanh(in * drive) / drive * compensation
    // * gain * make-up, with the three powers of ten folded into two.
    void powers (size_t n)
    {
        using Vexor::DoublePair;
        driven = c.harmonics != 0.0;
        if (!driven)
        {
            for (size_t i = 0; i < n; i += 2)
            {
                const size_t j = std::min (i + 1, n - 1);
                const DoublePair g = Vexor::FastMath::exp10 (
                    DoublePair::of (reduction[i], reduction[j]) * DoublePair::both (-1.0 / 20.0));
                gain[i] = g.first() * makeupGain[i];
                gain[j] = g.second() * makeupGain[j];
            }
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
            {
                const double g = reduction[i];
                const double driveDb = g * c.harmonics;
                const DoublePair powersOfTen = Vexor::FastMath::exp10 (DoublePair::of (
                    driveDb / 20.0, (driveDb * c.harmonicsCompensation - driveDb - g) / 20.0));
                drive[i] = powersOfTen.first();
                gain[i] = powersOfTen.second() * makeupGain[i];
            }
        }
    }

    // The n samples given their powers last, saturated and brought to their gains, two at
    // a time. Quiet pairs of samples take a cheaper tanh made for small arguments.
    void output (const Vexor::DoublePair* in, Vexor::DoublePair* out, size_t n) const
    {
        using Vexor::DoublePair;
        const DoublePair limit = DoublePair::both (Vexor::FastMath::nearZeroLimit);
        size_t i = 0;
        for (; i + 1 < n; i += 2)
        {
            const Vexor::TwoPairs x =
                driven ? Vexor::TwoPairs{in[i] * DoublePair::both (drive[i]),
                                         in[i + 1] * DoublePair::both (drive[i + 1])}
                       : Vexor::TwoPairs{in[i], in[i + 1]};
            const bool nearZero = Vexor::allSet (
                Vexor::bitAnd (lessThan (abs (x.a), limit), lessThan (abs (x.b), limit)));
            const Vexor::TwoPairs shaped =
                nearZero ? Vexor::FastMath::tanhNearZero (x) : Vexor::FastMath::tanh (x);
            out[i] = shaped.a * DoublePair::both (gain[i]);
            out[i + 1] = shaped.b * DoublePair::both (gain[i + 1]);
        }
        if (i < n)
            out[i] = output (in[i], i);
    }

    // Sample i of the run given its powers last, saturated and brought to its gain.
    VEXOR_ALWAYS_INLINE Vexor::DoublePair output (Vexor::DoublePair in, size_t i) const
    {
        using Vexor::DoublePair;
        return Vexor::FastMath::tanh (driven ? in * DoublePair::both (drive[i]) : in) *
               DoublePair::both (gain[i]);
    }

private:
    // At amount 1 the threshold sits this far below 0 dBFS, and the make-up is scaled from it.
    static constexpr double amountRangeDb = 72.0;

    static double pow10 (double x) { return std::pow (10.0, x); }
    static double quarterPower (double x) { return std::pow (x, 0.25); }
    // Make-up rises slowly at low amounts and steeply towards the top of the range.
    static double makeupCurve (double x) { return std::pow (x, 2.25); }

    KVComp& c;
    StereoBiquadChain<5> sidechain;
    const double ratioTerm;
    double makeupFor = std::numeric_limits<double>::quiet_NaN();
    double makeup = 0.0;
    // Whether the harmonics drive the saturation; without, the drive is 1 and left out.
    bool driven = false;
    // Per sample of the current run.
    double levelDb[Vexor::chunkLength];
    double amountNow[Vexor::chunkLength];
    double ratioNow[Vexor::chunkLength];
    double reduction[Vexor::chunkLength];
    double makeupGain[Vexor::chunkLength];
    double gain[Vexor::chunkLength];
    double drive[Vexor::chunkLength];
};
