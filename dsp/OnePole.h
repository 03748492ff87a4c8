#pragma once

#include <cmath>

namespace Vexor
{
// Natural log of the share of a step still left once the time has passed.
// About 1 % left: the time is when 99 % of a step has been covered.
inline constexpr double logResidualOnePercent = -4.605;
// About 36.7 % left: the time is one classic RC time constant.
inline constexpr double logResidualTimeConstant = -1.00239343;

inline double onePoleCoefficient (double timeMs, double sampleRate, double logResidual)
{
    // A time of zero means "follow instantly", not a division by zero.
    if (timeMs == 0.0)
        return 1.0;

    return 1.0 - std::exp (logResidual / ((timeMs * 0.001) * sampleRate));
}
} // namespace Vexor
