#pragma once

#include "Chunks.h"
#include "DoublePair.h"
#include "Envelope.h"
#include "FastMath.h"
#include "RelaxedAtomic.h"
#include "SmootherGeneric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Vexor
{
// Output gain with its own glide, so mute fades rather than clicks.
struct OutputGainStage
{
    double gain = 1.0;
    bool mute = false;
    Vexor::Smoothing::SmootherGeneric<double> smoother{20.0, 1.0};

    double process() { return smoother.process (mute ? 0.0 : gain); }
    void process (double* out, size_t n) { smoother.process (mute ? 0.0 : gain, out, n); }
};

// Level for the editor's meter: instant rise, slow fall, 48 dB of range.
struct OutputMeter
{
    Vexor::RelaxedAtomic<double> levelDb{-48.0};
    Envelope envelope{0.0, 6000.0, Vexor::logResidualOnePercent, -48.0};
    double floorDb = -48.0;
    double floorGain = std::pow (10.0, -2.4);

    void process (double averageMagnitude) { process (&averageMagnitude, 1); }

    // n (at most Vexor::chunkLength) samples in a row; the level shown is the last one's.
    void process (const double* averageMagnitude, size_t n)
    {
        using Vexor::DoublePair;
        // 10^-0.3: the meter reads about 6 dB below the signal's average magnitude.
        constexpr double displayOffset = 0x1.009b9cf334252p-1;

        if (n == 0)
            return;

        double uDb[Vexor::chunkLength];
        for (size_t i = 0; i < n; ++i)
            uDb[i] = displayOffset * averageMagnitude[i];

        Vexor::forEachPair (uDb, n,
                            [this] (auto u)
                            {
                                using V = decltype (u);
                                return select (lessThan (u, V::both (floorGain)), V::both (floorDb),
                                               V::both (20.0) * Vexor::FastMath::log10 (u));
                            });

        // The envelope is copied in and out so its state can stay in a register.
        Envelope e = envelope;
        for (size_t i = 0; i < n; ++i)
            e.processSteady (uDb[i]);
        envelope = e;
        levelDb = e.state;
    }
};

// Brick-wall peak limiter with instant attack, holding the ceiling from the first sample: a
// new instance may meet a loud input with its gain already high.
struct OutputLimiter
{
    double floorDb = -96.0;
    double floorGain = std::pow (10.0, -4.8);
    Envelope envelope{0.0, 100.0, Vexor::logResidualOnePercent};

    void process (double xL, double xR, double& yL, double& yR)
    {
        const Vexor::DoublePair x = Vexor::DoublePair::of (xL, xR);
        Vexor::DoublePair y;
        process (&x, &y, 1);
        yL = y.first();
        yR = y.second();
    }

    // n (at most Vexor::chunkLength) stereo samples from x to y.
    void process (const Vexor::DoublePair* x, Vexor::DoublePair* y, size_t n)
    {
        using Vexor::DoublePair;

        double limGain[Vexor::chunkLength];
        for (size_t i = 0; i < n; ++i)
            limGain[i] = follow (x[i]);
        gains (limGain, n);

        for (size_t i = 0; i < n; ++i)
            y[i] = apply (x[i], limGain[i]);
    }

    // One sample's step of the envelope, which follows how far the peak is over the ceiling.
    VEXOR_ALWAYS_INLINE double follow (Vexor::DoublePair x)
    {
        return envelope.process (over (x, floorGain, floorDb));
    }

    // How far a stereo sample's peak is over the ceiling, in dB; 0 when it is not.
    static VEXOR_ALWAYS_INLINE double over (Vexor::DoublePair x, double floorGain, double floorDb)
    {
        constexpr double ceilingDb = -0.1;
        // -0.105 dB: any peak below it reads under the ceiling whatever the rounding of the
        // log, so the log is only taken for peaks near or over the ceiling.
        constexpr double surelyUnderCeiling = 0.988;

        const Vexor::DoublePair magnitude = abs (x);
        const double peak = std::max (magnitude.first(), magnitude.second());
        if (peak < surelyUnderCeiling)
            return 0.0;

        const double peakDb = floorGain > peak ? floorDb : 20.0 * std::log10 (peak);
        return peakDb > ceilingDb ? peakDb + 0.1 : 0.0;
    }

    // Envelope values to gains, 10^(-e / 20), in place and two at a time. The envelope
    // rests at 0 while nothing is over the ceiling.
    void gains (double* e, size_t n)
    {
        using Vexor::DoublePair;
        for (size_t i = 0; i < n; i += 2)
        {
            const size_t j = std::min (i + 1, n - 1);
            if (e[i] == gainFor && e[j] == gainFor)
            {
                e[i] = e[j] = gainForValue;
                continue;
            }
            gainFor = e[j];
            const DoublePair g = Vexor::FastMath::exp10 (DoublePair::of (e[i], e[j]) *
                                                         DoublePair::both (-1.0 / 20.0));
            e[i] = g.first();
            e[j] = g.second();
            gainForValue = g.second();
        }
    }

    // The limited sample.
    static Vexor::DoublePair apply (Vexor::DoublePair x, double limGain)
    {
        return Vexor::DoublePair::both (limGain) * x;
    }

private:
    // The envelope value the last gain was worked out for, and that gain.
    double gainFor = std::numeric_limits<double>::quiet_NaN();
    double gainForValue = 1.0;
};

// Transient shaper: a fast and a slow follower of the same level; their distance in dB
// marks an onset, which is raised by `amount` times that distance.
struct PunchShaper
{
    double amount = 1.0;
    Envelope fastEnvelope{0.0, 100.0, Vexor::logResidualTimeConstant};
    Envelope slowEnvelope{10.0, 100.0, Vexor::logResidualTimeConstant};
    double floorDb = -96.0;
    double floorGain = std::pow (10.0, -4.8);

    // Returns the gain for this sample of average magnitude e.
    double process (double e)
    {
        const Vexor::DoublePair levels = follow (e);
        double gain = 1.0;
        gains (&levels, &gain, 1);
        return gain;
    }

    // One sample of average magnitude through both followers: (fast, slow).
    VEXOR_ALWAYS_INLINE Vexor::DoublePair follow (double e)
    {
        const double fast = fastEnvelope.process (e);
        return Vexor::DoublePair::of (fast, slowEnvelope.process (e));
    }

    // Gains for n (at most Vexor::chunkLength) followed pairs. Returns false, leaving gain
    // as it was, when every gain is exactly 1.
    bool gains (const Vexor::DoublePair* levels, double* gain, size_t n)
    {
        using Vexor::DoublePair;

        // With no punch the gain is 10^0 = 1 for any finite levels: skip the logs. The
        // levels are never negative, so their sum is finite only when all of them are.
        if (amount == 0.0)
        {
            DoublePair sum = DoublePair::both (0.0);
            for (size_t i = 0; i < n; ++i)
                sum = sum + levels[i];
            if (std::isfinite (sum.first() + sum.second()))
                return false;
        }

        for (size_t i = 0; i < n; ++i)
        {
            const DoublePair levelsDb = select (
                lessThan (levels[i], DoublePair::both (floorGain)), DoublePair::both (floorDb),
                DoublePair::both (20.0) * Vexor::FastMath::log10 (levels[i]));
            gain[i] = (levelsDb.first() - levelsDb.second()) * amount / 20.0;
        }
        Vexor::forEachPair (gain, n, [] (auto x) { return Vexor::FastMath::exp10 (x); });
        return true;
    }
};
} // namespace Vexor
