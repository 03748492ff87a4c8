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
                            [this] (DoublePair u)
                            {
                                return select (lessThan (u, DoublePair::both (floorGain)),
                                               DoublePair::both (floorDb),
                                               DoublePair::both (20.0) *
                                                   Vexor::FastMath::log10 (u));
                            });

        double level = 0.0;
        for (size_t i = 0; i < n; ++i)
            level = envelope.process (uDb[i]);
        levelDb = level;
    }
};

// Brick-wall peak limiter with instant attack; it fades in once after the stage is prepared.
struct OutputLimiter
{
    double floorDb = -96.0;
    double floorGain = std::pow (10.0, -4.8);
    Envelope envelope{0.0, 100.0, Vexor::logResidualOnePercent};
    // Left at the default 500 ms; its coefficient stays 1 until the stage is prepared.
    Vexor::Smoothing::SmootherGeneric<double> enableSmoother;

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
        constexpr double ceilingDb = -0.1;
        // -0.105 dB: any peak below it reads under the ceiling whatever the rounding of the
        // log, so the log is only taken for peaks near or over the ceiling.
        constexpr double surelyUnderCeiling = 0.988;

        double limGain[Vexor::chunkLength];
        for (size_t i = 0; i < n; ++i)
        {
            const DoublePair magnitude = abs (x[i]);
            const double peak = std::max (magnitude.first(), magnitude.second());
            double over = 0.0;
            if (!(peak < surelyUnderCeiling))
            {
                const double peakDb = floorGain > peak ? floorDb : 20.0 * std::log10 (peak);
                over = peakDb > ceilingDb ? peakDb + 0.1 : 0.0;
            }
            limGain[i] = envelope.process (over);
        }

        // 10^(-e / 20), two samples at a time; the envelope rests at 0 while nothing is over.
        for (size_t i = 0; i < n; i += 2)
        {
            const size_t j = std::min (i + 1, n - 1);
            if (limGain[i] == gainFor && limGain[j] == gainFor)
            {
                limGain[i] = limGain[j] = gainForValue;
                continue;
            }
            gainFor = limGain[j];
            const DoublePair g = Vexor::FastMath::exp10 (DoublePair::of (limGain[i], limGain[j]) *
                                                         DoublePair::both (-1.0 / 20.0));
            limGain[i] = g.first();
            limGain[j] = g.second();
            gainForValue = g.second();
        }

        double s[Vexor::chunkLength];
        enableSmoother.process (1.0, s, n);

        for (size_t i = 0; i < n; ++i)
            y[i] = DoublePair::both (1.0 - s[i]) * x[i] +
                   DoublePair::both (s[i]) * (DoublePair::both (limGain[i]) * x[i]);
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
        double gain = 1.0;
        process (&e, &gain, 1);
        return gain;
    }

    // Gains for n (at most Vexor::chunkLength) samples of average magnitude. Returns false,
    // leaving gain as it was, when every gain is exactly 1.
    bool process (const double* e, double* gain, size_t n)
    {
        using Vexor::DoublePair;

        DoublePair levels[Vexor::chunkLength];
        bool finite = true;
        for (size_t i = 0; i < n; ++i)
        {
            const double fast = fastEnvelope.process (e[i]);
            const double slow = slowEnvelope.process (e[i]);
            levels[i] = DoublePair::of (fast, slow);
            finite = finite && std::isfinite (fast) && std::isfinite (slow);
        }

        // With no punch the gain is 10^0 = 1 for any finite levels: skip the logs.
        if (amount == 0.0 && finite)
            return false;

        for (size_t i = 0; i < n; ++i)
        {
            const DoublePair levelsDb = select (
                lessThan (levels[i], DoublePair::both (floorGain)), DoublePair::both (floorDb),
                DoublePair::both (20.0) * Vexor::FastMath::log10 (levels[i]));
            gain[i] = (levelsDb.first() - levelsDb.second()) * amount / 20.0;
        }
        Vexor::forEachPair (gain, n, [] (DoublePair x) { return Vexor::FastMath::exp10 (x); });
        return true;
    }
};
