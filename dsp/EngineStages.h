#pragma once

#include "Envelope.h"
#include "LastValueCache.h"
#include "RelaxedAtomic.h"
#include "SmootherGeneric.h"

#include <algorithm>
#include <cmath>

// Output gain with its own glide, so mute fades rather than clicks.
struct OutputGainStage
{
    double gain = 1.0;
    bool mute = false;
    Vexor::Smoothing::SmootherGeneric<double> smoother{20.0, 1.0};

    double process() { return smoother.process (mute ? 0.0 : gain); }
};

// Level for the editor's meter: instant rise, slow fall, 48 dB of range.
struct OutputMeter
{
    Vexor::RelaxedAtomic<double> levelDb{-48.0};
    Envelope envelope{0.0, 6000.0, Vexor::logResidualOnePercent, -48.0};
    double floorDb = -48.0;
    double floorGain = std::pow (10.0, -2.4);

    void process (double averageMagnitude)
    {
        // The meter reads about 6 dB below the signal's average magnitude.
        static const double displayOffset = std::pow (10.0, -0.3);

        const double u = displayOffset * averageMagnitude;
        const double uDb = floorGain > u ? floorDb : 20.0 * std::log10 (u);
        levelDb = envelope.process (uDb);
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
        constexpr double ceilingDb = -0.1;

        const double peak = std::max (std::abs (xL), std::abs (xR));
        const double peakDb = floorGain > peak ? floorDb : 20.0 * std::log10 (peak);
        const double over = peakDb > ceilingDb ? peakDb + 0.1 : 0.0;
        const double e = envelope.process (over);
        const double limGain =
            gainPower.get (-e / 20.0, [] (double x) { return std::pow (10.0, x); });
        const double s = enableSmoother.process (1.0);

        yL = (1.0 - s) * xL + s * (limGain * xL);
        yR = (1.0 - s) * xR + s * (limGain * xR);
    }

private:
    Vexor::LastValueCache gainPower;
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
        const double fast = fastEnvelope.process (e);
        const double slow = slowEnvelope.process (e);

        // With no punch the gain is 10^0 = 1 for any finite levels: skip the two logs.
        if (amount == 0.0 && std::isfinite (fast) && std::isfinite (slow))
            return 1.0;

        const double fastDb = floorGain > fast ? floorDb : 20.0 * std::log10 (fast);
        const double slowDb = floorGain > slow ? floorDb : 20.0 * std::log10 (slow);
        return gainPower.get ((fastDb - slowDb) * amount / 20.0,
                              [] (double x) { return std::pow (10.0, x); });
    }

private:
    Vexor::LastValueCache gainPower;
};
