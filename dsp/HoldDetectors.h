#pragma once

#include "RelaxedAtomic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Vexor::Metering
{
// Counts samples against a hold period of HoldSeconds.
template <int HoldSeconds>
class Counter
{
public:
    virtual void setSampleRate (double rate) { periodSamples = rate * HoldSeconds; }
    virtual void reset() = 0;

    double periodSamples = 44100.0 * HoldSeconds;
    int32_t count = 0;

protected:
    ~Counter() = default;

    // Counts the sample just taken; true once the period has run out.
    bool periodElapsed()
    {
        ++count;
        if (count < static_cast<int32_t> (periodSamples))
            return false;

        count = 0;
        return true;
    }
};

// Holds the highest level in dB for one period after the sample that set it.
template <int HoldSeconds, int FloorDb>
class MaxValueDetector final : public Counter<HoldSeconds>
{
public:
    void reset() override { value = double (FloorDb); }

    void process (double amplitude)
    {
        const double magnitude = std::abs (amplitude);

        // The log never falls as its input rises, so a magnitude no larger than the one that
        // set the held value cannot beat it: the log is only taken for a possible new high.
        const double held = value;
        if (!(held == recordValue && !(magnitude > recordMagnitude)))
        {
            const double level = floorGain > magnitude ? floorDb : 20.0 * std::log10 (magnitude);

            if (level > held)
            {
                value = level;
                recordValue = level;
                recordMagnitude = magnitude;
                this->count = 0;
            }
        }

        if (this->periodElapsed())
            reset();
    }

    RelaxedAtomic<double> value{double (FloorDb)};
    double floorDb = FloorDb;
    double floorGain = std::pow (10.0, FloorDb / 20.0);

    // process() over a run of samples, with the state in locals; finish() hands it back,
    // so the editor sees the held value of the run's end.
    class Steps
    {
    public:
        explicit Steps (MaxValueDetector& detectorToRun)
            : detector (detectorToRun)
            , value (detectorToRun.value)
            , recordValue (detectorToRun.recordValue)
            , recordMagnitude (detectorToRun.recordMagnitude)
            , count (detectorToRun.count)
            , period (static_cast<int32_t> (detectorToRun.periodSamples))
        {
        }

        void process (double amplitude)
        {
            const double magnitude = std::abs (amplitude);
            if (!(value == recordValue && !(magnitude > recordMagnitude)))
            {
                const double level = detector.floorGain > magnitude ? detector.floorDb
                                                                    : 20.0 * std::log10 (magnitude);
                if (level > value)
                {
                    value = level;
                    recordValue = level;
                    recordMagnitude = magnitude;
                    count = 0;
                }
            }

            if (++count >= period)
            {
                count = 0;
                value = double (FloorDb);
            }
        }

        void finish()
        {
            detector.value = value;
            detector.recordValue = recordValue;
            detector.recordMagnitude = recordMagnitude;
            detector.count = count;
        }

    private:
        MaxValueDetector& detector;
        double value, recordValue, recordMagnitude;
        int32_t count, period;
    };

private:
    // The held value as last set here, and the magnitude that set it.
    double recordValue = std::numeric_limits<double>::quiet_NaN();
    double recordMagnitude = 0.0;
};

// Holds the deepest gain reduction (most negative dB) for one period.
template <int HoldSeconds, int FloorDb>
class GrMaxValueDetector final : public Counter<HoldSeconds>
{
public:
    void reset() override { value = 0.0; }

    void process (double gainReductionDb)
    {
        if (gainReductionDb < value)
        {
            value = std::clamp (gainReductionDb, double (FloorDb), 0.0);
            this->count = 0;
        }

        if (this->periodElapsed())
            reset();
    }

    RelaxedAtomic<double> value{0.0};
    double floorDb = FloorDb;
    double floorGain = std::pow (10.0, FloorDb / 20.0);

    // process() over a run of samples, with the state in locals; finish() hands it back,
    // so the editor sees the held value of the run's end.
    class Steps
    {
    public:
        explicit Steps (GrMaxValueDetector& detectorToRun)
            : detector (detectorToRun)
            , value (detectorToRun.value)
            , count (detectorToRun.count)
            , period (static_cast<int32_t> (detectorToRun.periodSamples))
        {
        }

        void process (double gainReductionDb)
        {
            if (gainReductionDb < value)
            {
                value = std::clamp (gainReductionDb, double (FloorDb), 0.0);
                count = 0;
            }

            if (++count >= period)
            {
                count = 0;
                value = 0.0;
            }
        }

        void finish()
        {
            detector.value = value;
            detector.count = count;
        }

    private:
        GrMaxValueDetector& detector;
        double value;
        int32_t count, period;
    };
};
} // namespace Vexor::Metering
