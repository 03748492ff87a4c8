#pragma once

#include <limits>

namespace Vexor
{
// Remembers the last result of a pure function of one double. Controls, and envelopes
// at rest, often feed the same exponent for long stretches, and an equal input gives a
// bit-identical result, so the output never changes. Equal compares +0 and -0 as one
// input, so use it only for functions that give the same result for both (pow does
// for the exponents and bases used here). A NaN never matches and is always recomputed.
class LastValueCache
{
public:
    template <typename Function>
    double get (double input, Function&& compute)
    {
        if (!(input == lastInput))
        {
            lastInput = input;
            lastOutput = compute (input);
        }
        return lastOutput;
    }

private:
    double lastInput = std::numeric_limits<double>::quiet_NaN();
    double lastOutput = 0.0;
};
} // namespace Vexor
