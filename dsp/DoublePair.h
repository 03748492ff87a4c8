#pragma once

#include <cstdint>
#include <cstring>

// VEXOR_DOUBLE_PAIR_SCALAR picks the plain form on any target, so that it can be tested
// where SSE2 is always there.
#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) &&                                 \
    !defined(VEXOR_DOUBLE_PAIR_SCALAR)
#include <emmintrin.h>
#define VEXOR_DOUBLE_PAIR_SSE2 1
#else
#define VEXOR_DOUBLE_PAIR_SSE2 0
#endif

// For the few large per-sample steps that the compiler would otherwise leave as calls,
// which keeps their state in memory instead of registers across a run of samples.
#if defined(__GNUC__)
#define VEXOR_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define VEXOR_ALWAYS_INLINE __forceinline
#else
#define VEXOR_ALWAYS_INLINE inline
#endif

namespace Vexor
{
// Two doubles worked on as one: the left and right channel of a sample, or two unrelated
// values that take the same path. Every lane gets exactly the IEEE operation scalar code
// would apply, so a pair gives the same bits as two scalar passes. SSE2 where the target
// has it (every x86-64), plain doubles elsewhere.
struct DoublePair
{
#if VEXOR_DOUBLE_PAIR_SSE2
    __m128d v;

    static DoublePair of (double first, double second)
    {
        return {_mm_set_pd (second, first)};
    }
    static DoublePair both (double x)
    {
        return {_mm_set1_pd (x)};
    }
    double first() const
    {
        return _mm_cvtsd_f64 (v);
    }
    double second() const
    {
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    }
#else
    double lane[2];

    static DoublePair of (double first, double second)
    {
        return {{first, second}};
    }
    static DoublePair both (double x)
    {
        return {{x, x}};
    }
    double first() const
    {
        return lane[0];
    }
    double second() const
    {
        return lane[1];
    }
#endif
};

#if VEXOR_DOUBLE_PAIR_SSE2

inline DoublePair operator+ (DoublePair a, DoublePair b)
{
    return {_mm_add_pd (a.v, b.v)};
}
inline DoublePair operator- (DoublePair a, DoublePair b)
{
    return {_mm_sub_pd (a.v, b.v)};
}
inline DoublePair operator* (DoublePair a, DoublePair b)
{
    return {_mm_mul_pd (a.v, b.v)};
}
inline DoublePair operator/ (DoublePair a, DoublePair b)
{
    return {_mm_div_pd (a.v, b.v)};
}

// Comparisons give a mask: all bits set in a lane where it holds, none where it does not
// (a NaN never holds).
inline DoublePair lessThan (DoublePair a, DoublePair b)
{
    return {_mm_cmplt_pd (a.v, b.v)};
}
inline DoublePair greaterThan (DoublePair a, DoublePair b)
{
    return {_mm_cmpgt_pd (a.v, b.v)};
}
inline DoublePair bitAnd (DoublePair a, DoublePair b)
{
    return {_mm_and_pd (a.v, b.v)};
}
// All bits set in the lanes that are not NaN.
inline DoublePair notNan (DoublePair a)
{
    return {_mm_cmpord_pd (a.v, a.v)};
}
// Whether both lanes of a mask are set.
inline bool allSet (DoublePair mask)
{
    return _mm_movemask_pd (mask.v) == 3;
}
inline DoublePair bitOr (DoublePair a, DoublePair b)
{
    return {_mm_or_pd (a.v, b.v)};
}
// ~a & b
inline DoublePair bitAndNot (DoublePair a, DoublePair b)
{
    return {_mm_andnot_pd (a.v, b.v)};
}

// The lane of `a` where a < b, else the lane of `b`: a NaN in `b` is kept.
inline DoublePair minKeepingSecondNan (DoublePair a, DoublePair b)
{
    return {_mm_min_pd (a.v, b.v)};
}
// The lane of `a` where a > b, else the lane of `b`: a NaN in `b` is kept.
inline DoublePair maxKeepingSecondNan (DoublePair a, DoublePair b)
{
    return {_mm_max_pd (a.v, b.v)};
}

// 2^k, from k + 1.5 * 2^52 (k whole, in [-1022, 1023]) as left by rounding with that shift.
inline DoublePair powerOfTwoShifted (DoublePair shifted)
{
    const __m128i biased =
        _mm_add_epi64 (_mm_castpd_si128 (shifted.v),
                       _mm_set1_epi64x (static_cast<long long> (1023 - 0x4338000000000000LL)));
    return {_mm_castsi128_pd (_mm_slli_epi64 (biased, 52))};
}

// Splits positive normal lanes into x = mantissa * 2^exponent, mantissa in [sqrt 0.5, sqrt 2).
inline void splitExponent (DoublePair x, DoublePair& mantissa, DoublePair& exponent)
{
    constexpr long long sqrtHalfBits = 0x3FE6A09E667F3BCDLL;
    const __m128i shifted = _mm_add_epi64 (_mm_castpd_si128 (x.v),
                                           _mm_set1_epi64x (0x3FF0000000000000LL - sqrtHalfBits));
    const __m128i fraction = _mm_and_si128 (shifted, _mm_set1_epi64x (0x000FFFFFFFFFFFFFLL));
    mantissa = {_mm_castsi128_pd (_mm_add_epi64 (fraction, _mm_set1_epi64x (sqrtHalfBits)))};

    // The biased exponent as the low bits of 2^52, then the bias taken off as a double.
    const __m128i biasedExponent = _mm_srli_epi64 (shifted, 52);
    const __m128d asDouble =
        _mm_castsi128_pd (_mm_or_si128 (biasedExponent, _mm_set1_epi64x (0x4330000000000000LL)));
    exponent = {_mm_sub_pd (asDouble, _mm_set1_pd (4503599627371519.0))}; // 2^52 + 1023
}

#else

namespace detail
{
template <typename Op>
inline DoublePair eachLane (DoublePair a, DoublePair b, Op op)
{
    return {{op (a.lane[0], b.lane[0]), op (a.lane[1], b.lane[1])}};
}

inline uint64_t bitsOf (double x)
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (uint64_t bits)
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline double maskOf (bool condition)
{
    return fromBits (condition ? ~uint64_t (0) : uint64_t (0));
}
} // namespace detail

inline DoublePair operator+ (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return x + y; });
}
inline DoublePair operator- (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return x - y; });
}
inline DoublePair operator* (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return x * y; });
}
inline DoublePair operator/ (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return x / y; });
}
inline DoublePair lessThan (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return detail::maskOf (x < y); });
}
inline DoublePair greaterThan (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return detail::maskOf (x > y); });
}
inline DoublePair bitAnd (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b,
                             [] (double x, double y) {
                                 return detail::fromBits (detail::bitsOf (x) & detail::bitsOf (y));
                             });
}
inline DoublePair notNan (DoublePair a)
{
    return detail::eachLane (a, a, [] (double x, double) { return detail::maskOf (x == x); });
}
inline bool allSet (DoublePair mask)
{
    return detail::bitsOf (mask.lane[0]) != 0 && detail::bitsOf (mask.lane[1]) != 0;
}
inline DoublePair bitOr (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b,
                             [] (double x, double y) {
                                 return detail::fromBits (detail::bitsOf (x) | detail::bitsOf (y));
                             });
}
inline DoublePair bitAndNot (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b,
                             [] (double x, double y) {
                                 return detail::fromBits (~detail::bitsOf (x) & detail::bitsOf (y));
                             });
}
inline DoublePair minKeepingSecondNan (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return x < y ? x : y; });
}
inline DoublePair maxKeepingSecondNan (DoublePair a, DoublePair b)
{
    return detail::eachLane (a, b, [] (double x, double y) { return x > y ? x : y; });
}

inline DoublePair powerOfTwo (DoublePair k)
{
    const auto one = [] (double e)
    { return detail::fromBits (static_cast<uint64_t> (static_cast<int64_t> (e) + 1023) << 52); };
    return {{one (k.lane[0]), one (k.lane[1])}};
}

inline DoublePair powerOfTwoShifted (DoublePair shifted)
{
    return powerOfTwo (shifted - DoublePair::both (6755399441055744.0));
}

inline void splitExponent (DoublePair x, DoublePair& mantissa, DoublePair& exponent)
{
    constexpr uint64_t sqrtHalfBits = 0x3FE6A09E667F3BCDull;
    for (int i = 0; i < 2; ++i)
    {
        const uint64_t shifted =
            detail::bitsOf (x.lane[i]) + (0x3FF0000000000000ull - sqrtHalfBits);
        mantissa.lane[i] = detail::fromBits ((shifted & 0x000FFFFFFFFFFFFFull) + sqrtHalfBits);
        exponent.lane[i] = static_cast<double> (static_cast<int64_t> (shifted >> 52) - 1023);
    }
}

#endif

// Whether the processor flushes subnormal results to zero by itself (the audio callback
// switches this on), which makes the engine's own flushing redundant.
inline bool hardwareFlushesSubnormals()
{
#if VEXOR_DOUBLE_PAIR_SSE2
    constexpr unsigned int flushToZero = 0x8000;
    return (_mm_getcsr() & flushToZero) != 0;
#else
    return false;
#endif
}

// Lanes of `ifTrue` where the mask is set, of `ifFalse` elsewhere.
inline DoublePair select (DoublePair mask, DoublePair ifTrue, DoublePair ifFalse)
{
    return bitOr (bitAnd (mask, ifTrue), bitAndNot (mask, ifFalse));
}

inline DoublePair abs (DoublePair a)
{
    return bitAndNot (DoublePair::both (-0.0), a);
}

// Two pairs worked on side by side: four samples of one signal, or both channels of two
// samples. Long chains of dependent steps (a logarithm, a tanh) then run two at a time
// and keep the processor busy while each waits on its previous step.
struct TwoPairs
{
    DoublePair a, b;

    static TwoPairs both (double x)
    {
        const DoublePair p = DoublePair::both (x);
        return {p, p};
    }
};

inline TwoPairs operator+ (TwoPairs x, TwoPairs y)
{
    return {x.a + y.a, x.b + y.b};
}
inline TwoPairs operator- (TwoPairs x, TwoPairs y)
{
    return {x.a - y.a, x.b - y.b};
}
inline TwoPairs operator* (TwoPairs x, TwoPairs y)
{
    return {x.a * y.a, x.b * y.b};
}
inline TwoPairs operator/ (TwoPairs x, TwoPairs y)
{
    return {x.a / y.a, x.b / y.b};
}
inline TwoPairs lessThan (TwoPairs x, TwoPairs y)
{
    return {lessThan (x.a, y.a), lessThan (x.b, y.b)};
}
inline TwoPairs bitAnd (TwoPairs x, TwoPairs y)
{
    return {bitAnd (x.a, y.a), bitAnd (x.b, y.b)};
}
inline TwoPairs bitOr (TwoPairs x, TwoPairs y)
{
    return {bitOr (x.a, y.a), bitOr (x.b, y.b)};
}
inline TwoPairs bitAndNot (TwoPairs x, TwoPairs y)
{
    return {bitAndNot (x.a, y.a), bitAndNot (x.b, y.b)};
}
inline TwoPairs minKeepingSecondNan (TwoPairs x, TwoPairs y)
{
    return {minKeepingSecondNan (x.a, y.a), minKeepingSecondNan (x.b, y.b)};
}
inline TwoPairs maxKeepingSecondNan (TwoPairs x, TwoPairs y)
{
    return {maxKeepingSecondNan (x.a, y.a), maxKeepingSecondNan (x.b, y.b)};
}
inline TwoPairs powerOfTwoShifted (TwoPairs shifted)
{
    return {powerOfTwoShifted (shifted.a), powerOfTwoShifted (shifted.b)};
}
inline void splitExponent (TwoPairs x, TwoPairs& mantissa, TwoPairs& exponent)
{
    splitExponent (x.a, mantissa.a, exponent.a);
    splitExponent (x.b, mantissa.b, exponent.b);
}
inline TwoPairs abs (TwoPairs x)
{
    return {abs (x.a), abs (x.b)};
}
inline TwoPairs select (TwoPairs mask, TwoPairs ifTrue, TwoPairs ifFalse)
{
    return {select (mask.a, ifTrue.a, ifFalse.a), select (mask.b, ifTrue.b, ifFalse.b)};
}
} // namespace Vexor
