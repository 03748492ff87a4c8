#pragma once

#include "OnePole.h"

#include <cstddef>

namespace Vexor::Smoothing
{
// One-pole glide towards a target. A step that lands on the value from two steps
// ago means the glide has stopped moving in floating point, so it snaps exactly
// onto the target and reports itself settled.
template <typename T>
class SmootherGeneric
{
public:
    // Not yet configured: 500 ms on paper, but a coefficient of 1 until prepared.
    SmootherGeneric() = default;

    SmootherGeneric (T smoothingTimeMs, T startValue,
                     T logResidualToUse = T (logResidualOnePercent))
    {
        timeMs = smoothingTimeMs;
        current = startValue;
        logResidual = logResidualToUse;
        updateCoefficient();
    }

    virtual ~SmootherGeneric() = default;
    SmootherGeneric (const SmootherGeneric&) = default;
    SmootherGeneric& operator= (const SmootherGeneric&) = default;

    virtual void setSampleRate (double rate)
    {
        sampleRate = T (rate);
        updateCoefficient();
    }

    void updateCoefficient()
    {
        coefficient =
            T (onePoleCoefficient (double (timeMs), double (sampleRate), double (logResidual)));
        // Drop the stale history so the step after new settings is not taken as settled.
        previous = current == T (0) ? T (1) : -current;
    }

    T process (T target)
    {
        const T next = (target - current) * coefficient + current;
        lastStepSettled = next == previous;

        if (lastStepSettled)
        {
            current = target;
            previous = target;
        }
        else
        {
            previous = current;
            current = next;
        }

        return current;
    }

    // n steps toward one target, their values written to out. Once settled exactly on the
    // target a step changes nothing, so the rest of the run is the same value. Returns
    // whether it was settled from the start, so that every value is the same.
    bool process (T target, T* out, size_t n)
    {
        size_t i = 0;
        for (; i < n && !restsOn (target); ++i)
            out[i] = process (target);
        const bool steady = i == 0;
        if (i < n)
        {
            const T value = process (target);
            for (; i < n; ++i)
                out[i] = value;
        }
        return steady;
    }

    // n steps toward one target whose values are not needed: once settled exactly on it, a
    // step changes nothing, so the rest are skipped.
    void advance (T target, size_t n)
    {
        for (size_t i = 0; i < n && !restsOn (target); ++i)
            process (target);
    }

    // Rests on value at once, as if it had glided there.
    void snapTo (T value) noexcept
    {
        current = value;
        previous = value;
        lastStepSettled = true;
    }

    // Whether the most recent process() call settled on its target.
    bool settled() const noexcept { return lastStepSettled; }

    T sampleRate = T (44100);
    T timeMs = T (500);
    T coefficient = T (1);
    T current = T (0);
    T previous = T (-1);
    T logResidual = T (logResidualOnePercent);

private:
    bool restsOn (T target) const noexcept
    {
        return lastStepSettled && current == target && previous == target;
    }

    bool lastStepSettled = false;
};
} // namespace Vexor::Smoothing
