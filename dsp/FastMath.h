#pragma once

#include "DoublePair.h"

#include <limits>

// Exponentials, logarithms and tanh for the per-sample path, two lanes at a time. They
// agree with the standard library to within a few units in the last place (about 1e-15
// relative) over the ranges the engine feeds them, at a fraction of the cost; the
// standard functions remain for designing filters and other work outside the sample loop.
namespace Vexor::FastMath
{
namespace detail
{
// ln 2 split so that k * ln2High is exact for any exponent k of a double.
inline constexpr double ln2High = 6.93147180369123816490e-01;
inline constexpr double ln2Low = 1.90821492927058770002e-10;
inline constexpr double log2OfE = 1.44269504088896338700e+00;
inline constexpr double ln10 = 2.30258509299404568402e+00;
// 1 / ln 10, and log10(2) split like ln 2.
inline constexpr double log10OfE = 4.34294481903251816668e-01;
inline constexpr double log10Of2High = 3.01029995663611771306e-01;
inline constexpr double log10Of2Low = 3.69423907715893078616e-13;
// Adding and subtracting 1.5 * 2^52 rounds a double to the nearest whole number.
inline constexpr double roundingShift = 6755399441055744.0;

// e^r - 1 for |r| <= ln2 / 2: the Taylor series to r^10, whose remainder stays below
// 3e-13 of the result, evaluated in a tree so the multiplications do not wait on one another.
inline DoublePair expm1Reduced (DoublePair r)
{
    const auto c = [] (double x) { return DoublePair::both (x); };
    const DoublePair r2 = r * r;
    const DoublePair r4 = r2 * r2;

    const DoublePair p23 = c (1.0 / 2.0) + c (1.0 / 6.0) * r;
    const DoublePair p45 = c (1.0 / 24.0) + c (1.0 / 120.0) * r;
    const DoublePair p67 = c (1.0 / 720.0) + c (1.0 / 5040.0) * r;
    const DoublePair p89 = c (1.0 / 40320.0) + c (1.0 / 362880.0) * r;

    const DoublePair q2to5 = p23 + p45 * r2;
    const DoublePair q6to10 = p67 + (p89 + c (1.0 / 3628800.0) * r2) * r2;
    return r + r2 * (q2to5 + q6to10 * r4);
}

// y = k ln 2 + r with k whole and |r| <= ln2 / 2; `shifted` keeps k in its low bits.
inline void reduce (DoublePair y, DoublePair& shifted, DoublePair& k, DoublePair& r)
{
    const DoublePair shift = DoublePair::both (roundingShift);
    shifted = y * DoublePair::both (log2OfE) + shift;
    k = shifted - shift;
    r = (y - k * DoublePair::both (ln2High)) - k * DoublePair::both (ln2Low);
}

// ln(m) for m in [sqrt 0.5, sqrt 2]: ln((1 + s) / (1 - s)) with s = (m - 1) / (m + 1), as a
// minimax series in s^2 whose error stays below 2^-58.
inline DoublePair logOfMantissa (DoublePair m)
{
    const auto c = [] (double x) { return DoublePair::both (x); };
    const DoublePair f = m - c (1.0);
    const DoublePair s = f / (c (2.0) + f);
    const DoublePair z = s * s;
    const DoublePair w = z * z;
    const DoublePair t1 =
        w * (c (3.999999999940941908e-01) +
             w * (c (2.222219843214978396e-01) + w * c (1.531383769920937332e-01)));
    const DoublePair t2 =
        z * (c (6.666666666666735130e-01) +
             w * (c (2.857142874366239149e-01) +
                  w * (c (1.818357216161805012e-01) + w * c (1.479819860511658591e-01))));
    const DoublePair halfFSquared = c (0.5) * f * f;
    return f - (halfFSquared - s * (halfFSquared + (t2 + t1)));
}

// A mask of the lanes that are neither infinite nor NaN.
inline DoublePair isFinite (DoublePair x)
{
    return lessThan (abs (x), DoublePair::both (std::numeric_limits<double>::infinity()));
}

// Keeps a NaN lane a NaN: the clamps below pass a NaN in their second operand through.
inline DoublePair clamp (DoublePair x, double low, double high)
{
    return maxKeepingSecondNan (DoublePair::both (low),
                                minKeepingSecondNan (DoublePair::both (high), x));
}
} // namespace detail

// e^y for y in [-707, 709]; beyond that range the result is held at its ends, many
// decades past any gain the engine works with. A NaN stays a NaN.
inline DoublePair exp (DoublePair y)
{
    DoublePair shifted, k, r;
    detail::reduce (detail::clamp (y, -707.0, 709.0), shifted, k, r);
    return (DoublePair::both (1.0) + detail::expm1Reduced (r)) * powerOfTwoShifted (shifted);
}

// 10^x.
inline DoublePair exp10 (DoublePair x)
{
    return exp (x * DoublePair::both (detail::ln10));
}

// tanh(x), odd and exact at zero; |x| beyond 20 is +-1 in double precision.
inline DoublePair tanh (DoublePair x)
{
    const DoublePair ax = minKeepingSecondNan (DoublePair::both (20.0), abs (x));

    // e^(-2|x|) - 1, without losing the small values to cancellation.
    DoublePair shifted, k, r;
    detail::reduce (ax * DoublePair::both (-2.0), shifted, k, r);
    const DoublePair scale = powerOfTwoShifted (shifted);
    const DoublePair em1 = scale * detail::expm1Reduced (r) + (scale - DoublePair::both (1.0));

    // Never negative, so the sign of x can simply be set on it.
    const DoublePair t = (DoublePair::both (0.0) - em1) / (em1 + DoublePair::both (2.0));
    return bitOr (t, bitAnd (signBits(), x));
}

// Natural logarithm of positive normal lanes; infinity and NaN pass through. Zero,
// subnormals and negative lanes are not handled: callers floor their levels first.
inline DoublePair log (DoublePair x)
{
    DoublePair m, e;
    splitExponent (x, m, e);
    const DoublePair result = e * DoublePair::both (detail::ln2High) +
                              (e * DoublePair::both (detail::ln2Low) + detail::logOfMantissa (m));
    return select (detail::isFinite (x), result, x);
}

// Base-10 logarithm, for the same lanes as log().
inline DoublePair log10 (DoublePair x)
{
    DoublePair m, e;
    splitExponent (x, m, e);
    const DoublePair result = e * DoublePair::both (detail::log10Of2High) +
                              (e * DoublePair::both (detail::log10Of2Low) +
                               detail::logOfMantissa (m) * DoublePair::both (detail::log10OfE));
    return select (detail::isFinite (x), result, x);
}

inline double exp10 (double x)
{
    return exp10 (DoublePair::both (x)).first();
}

inline double log10 (double x)
{
    return log10 (DoublePair::both (x)).first();
}
} // namespace Vexor::FastMath
