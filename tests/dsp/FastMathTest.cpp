#include "FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using Vexor::DoublePair;
using Vexor::TwoPairs;

namespace
{
// Largest relative error of a fast function against the long-double library over an
// evenly or logarithmically spaced sweep, checking both lanes of a pair and of two pairs.
double worstRelativeError (const std::function<TwoPairs (TwoPairs)>& fast,
                           const std::function<long double (long double)>& exact, double low,
                           double high, bool logarithmic)
{
    constexpr int steps = 20000;
    double worst = 0.0;
    for (int i = 0; i <= steps; i += 4)
    {
        double x[4];
        for (int k = 0; k < 4; ++k)
        {
            const double t = static_cast<double> (std::min (i + k, steps)) / steps;
            x[k] = logarithmic ? std::exp (std::log (low) + t * (std::log (high) - std::log (low)))
                               : low + t * (high - low);
        }
        const TwoPairs y = fast ({DoublePair::of (x[0], x[1]), DoublePair::of (x[2], x[3])});
        const double got[4] = {y.a.first(), y.a.second(), y.b.first(), y.b.second()};
        for (int k = 0; k < 4; ++k)
        {
            const long double want = exact (x[k]);
            if (want != 0.0L)
                worst = std::max (worst, static_cast<double> (std::fabs ((got[k] - want) / want)));
        }
    }
    return worst;
}
} // namespace

// The engine's fast functions stay far inside the 1e-7 relative error the sound allows,
// over the ranges the engine feeds them.
TEST (FastMath, StaysCloseToTheLibraryOverTheRangesTheEngineUses)
{
    using namespace Vexor::FastMath;
    struct Case
    {
        std::string name;
        std::function<TwoPairs (TwoPairs)> fast;
        std::function<long double (long double)> exact;
        double low, high;
        bool logarithmic;
        double bound;
    };
    const Case cases[] = {
        // Levels from the detector floor up to far above full scale, and near unity.
        {"log10 levels", [] (TwoPairs x) { return log10 (x); },
         [] (long double x) { return std::log10 (x); }, 1e-5, 1e6, true, 1e-15},
        {"log10 near 1", [] (TwoPairs x) { return log10 (x); },
         [] (long double x) { return std::log10 (x); }, 0.999, 1.001, false, 1e-15},
        {"log ratios", [] (TwoPairs x) { return log (x); },
         [] (long double x) { return std::log (x); }, 1e-3, 1e3, true, 1e-15},
        // Gains in dB / 20: reductions, drive and make-up.
        {"exp10 gains", [] (TwoPairs x) { return exp10 (x); },
         [] (long double x) { return std::pow (10.0L, x); }, -40.0, 40.0, false, 3e-11},
        {"tanh", [] (TwoPairs x) { return tanh (x); }, [] (long double x) { return std::tanh (x); },
         -25.0, 25.0, false, 3e-11},
        {"tanh small", [] (TwoPairs x) { return tanh (x); },
         [] (long double x) { return std::tanh (x); }, 1e-12, 1e-2, true, 3e-11},
        {"tanh series", [] (TwoPairs x) { return tanhNearZero (x); },
         [] (long double x) { return std::tanh (x); }, -nearZeroLimit, nearZeroLimit, false, 6e-12},
    };
    for (const Case& c : cases)
    {
        EXPECT_LE (worstRelativeError (c.fast, c.exact, c.low, c.high, c.logarithmic), c.bound)
            << c.name;
    }
}

TEST (FastMath, EdgeValues)
{
    using namespace Vexor::FastMath;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto one = [] (auto f, double x) { return f (DoublePair::both (x)).first(); };
    const auto tanhOf = [] (DoublePair x) { return tanh (x); };
    const auto log10Of = [] (DoublePair x) { return log10 (x); };
    const auto exp10Of = [] (DoublePair x) { return exp10 (x); };

    EXPECT_TRUE (std::isnan (one (tanhOf, nan)));
    EXPECT_EQ (one (tanhOf, inf), 1.0);
    EXPECT_EQ (one (tanhOf, -inf), -1.0);
    EXPECT_EQ (one (tanhOf, 0.0), 0.0);
    EXPECT_TRUE (std::signbit (one (tanhOf, -0.0)));

    EXPECT_TRUE (std::isnan (one (log10Of, nan)));
    EXPECT_EQ (one (log10Of, inf), inf);
    EXPECT_EQ (one (log10Of, 1.0), 0.0);

    EXPECT_TRUE (std::isnan (one (exp10Of, nan)));
    EXPECT_EQ (one (exp10Of, 0.0), 1.0);
    EXPECT_EQ (one (exp10Of, -0.0), 1.0);
    // Far beyond any gain: held at the ends of the range rather than overflowing.
    EXPECT_TRUE (std::isfinite (one (exp10Of, 400.0)));
    EXPECT_GE (one (exp10Of, -400.0), 0.0);
}
