#pragma once

#include "DoublePair.h"

#include <limits>

// Exponentials, logarithms and tanh for the per-sample path, on a DoublePair or on
// TwoPairs. The logarithms agree with the standard library to within a few units in the
// last place, the exponentials and tanh to within 3e-11 relative, over the ranges the
// engine feeds them, at a fraction of the cost; the standard functions remain for
// designing filters and other work outside the sample loop.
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

// e^r - 1 for |r| <= ln2 / 2: the Taylor series to r^9, whose remainder stays below
// 3e-11 of the result, evaluated in a tree so the multiplications do not wait on one another.
template <typename V>
inline V expm1Reduced (V r)
{
    const auto c = [] (double x) { return V::both (x); };
    const V r2 = r * r;
    const V r4 = r2 * r2;

    const V p23 = c (1.0 / 2.0) + c (1.0 / 6.0) * r;
    const V p45 = c (1.0 / 24.0) + c (1.0 / 120.0) * r;
    const V p67 = c (1.0 / 720.0) + c (1.0 / 5040.0) * r;
    const V p89 = c (1.0 / 40320.0) + c (1.0 / 362880.0) * r;

    return r + r2 * ((p23 + p45 * r2) + (p67 + p89 * r2) * r4);
}

// y = k ln 2 + r with k whole and |r| <= ln2 / 2; `shifted` keeps k in its low bits.
template <typename V>
inline void reduce (V y, V& shifted, V& k, V& r)
{
    const V shift = V::both (roundingShift);
    shifted = y * V::both (log2OfE) + shift;
    k = shifted - shift;
    r = (y - k * V::both (ln2High)) - k * V::both (ln2Low);
}

// ln(m) for m in [sqrt 0.5, sqrt 2]: ln((1 + s) / (1 - s)) with s = (m - 1) / (m + 1), as a
// minimax series in s^2 whose error stays below 2^-58.
template <typename V>
inline V logOfMantissa (V m)
{
    const auto c = [] (double x) { return V::both (x); };
    const V f = m - c (1.0);
    const V s = f / (c (2.0) + f);
    const V z = s * s;
    const V w = z * z;
    const V t1 = w * (c (3.999999999940941908e-01) +
                      w * (c (2.222219843214978396e-01) + w * c (1.531383769920937332e-01)));
    const V t2 = z * (c (6.666666666666735130e-01) +
                      w * (c (2.857142874366239149e-01) +
                           w * (c (1.818357216161805012e-01) + w * c (1.479819860511658591e-01))));
    const V halfFSquared = c (0.5) * f * f;
    return f - (halfFSquared - s * (halfFSquared + (t2 + t1)));
}

// A mask of the lanes that are neither infinite nor NaN.
template <typename V>
inline V isFinite (V x)
{
    return lessThan (abs (x), V::both (std::numeric_limits<double>::infinity()));
}

// Keeps a NaN lane a NaN: the clamps below pass a NaN in their second operand through.
template <typename V>
inline V clamp (V x, double low, double high)
{
    return maxKeepingSecondNan (V::both (low), minKeepingSecondNan (V::both (high), x));
}
} // namespace detail

// e^y for y in [-707, 709]; beyond that range the result is held at its ends, many
// decades past any gain the engine works with. A NaN stays a NaN.
template <typename V>
inline V exp (V y)
{
    V shifted, k, r;
    detail::reduce (detail::clamp (y, -707.0, 709.0), shifted, k, r);
    return (V::both (1.0) + detail::expm1Reduced (r)) * powerOfTwoShifted (shifted);
}

// 10^x.
template <typename V>
inline V exp10 (V x)
{
    return exp (x * V::both (detail::ln10));
}

// tanh(x), odd and exact at zero; |x| beyond 20 is +-1 in double precision.
template <typename V>
inline V tanh (V x)
{
    const V ax = minKeepingSecondNan (V::both (20.0), abs (x));

    // e^(-2|x|) - 1, without losing the small values to cancellation.
    V shifted, k, r;
    detail::reduce (ax * V::both (-2.0), shifted, k, r);
    const V scale = powerOfTwoShifted (shifted);
    const V em1 = scale * detail::expm1Reduced (r) + (scale - V::both (1.0));

    // Never negative, so the sign of x can simply be set on it.
    const V t = (V::both (0.0) - em1) / (em1 + V::both (2.0));
    return bitOr (t, bitAnd (V::both (-0.0), x));
}

// tanh(x) for |x| <= 1/4 only, by its odd Taylor series to x^13 (the rest stays below 6e-12
// of the result): no exponential and no division.
template <typename V>
inline V tanhNearZero (V x)
{
    const auto c = [] (double v) { return V::both (v); };
    const V x2 = x * x;
    const V x4 = x2 * x2;
    const V low = c (1.0) + (c (-1.0 / 3.0) + c (2.0 / 15.0) * x2) * x2;
    const V middle = c (-17.0 / 315.0) + c (62.0 / 2835.0) * x2;
    const V high = c (-1382.0 / 155925.0) + c (21844.0 / 6081075.0) * x2;
    return x * (low + (middle + high * x4) * (x4 * x2));
}

// The largest |x| tanhNearZero takes.
inline constexpr double nearZeroLimit = 0.25;

// Natural logarithm of positive normal lanes; infinity and NaN pass through. Zero,
// subnormals and negative lanes are not handled: callers floor their levels first.
template <typename V>
inline V log (V x)
{
    V m, e;
    splitExponent (x, m, e);
    const V result =
        e * V::both (detail::ln2High) + (e * V::both (detail::ln2Low) + detail::logOfMantissa (m));
    return select (detail::isFinite (x), result, x);
}

// Base-10 logarithm, for the same lanes as log().
template <typename V>
inline V log10 (V x)
{
    V m, e;
    splitExponent (x, m, e);
    const V result = e * V::both (detail::log10Of2High) +
                     (e * V::both (detail::log10Of2Low) +
                      detail::logOfMantissa (m) * V::both (detail::log10OfE));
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
