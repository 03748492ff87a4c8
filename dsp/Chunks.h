#pragma once

#include "DoublePair.h"

#include <cstddef>

namespace Vexor
{
// The engine works through a run of samples in chunks of at most this many, one stage
// at a time, with the values passed between stages in small arrays on the stack.
inline constexpr size_t chunkLength = 64;

// Applies a function of a DoublePair or of TwoPairs (written for both) to an array in
// place, four values at a time while they last. An odd last value is paired with itself.
template <typename Function>
VEXOR_ALWAYS_INLINE void forEachPair (double* values, size_t n, Function&& f)
{
    size_t i = 0;
    for (; i + 3 < n; i += 4)
    {
        const TwoPairs result = f (TwoPairs{DoublePair::of (values[i], values[i + 1]),
                                            DoublePair::of (values[i + 2], values[i + 3])});
        values[i] = result.a.first();
        values[i + 1] = result.a.second();
        values[i + 2] = result.b.first();
        values[i + 3] = result.b.second();
    }
    for (; i + 1 < n; i += 2)
    {
        const DoublePair result = f (DoublePair::of (values[i], values[i + 1]));
        values[i] = result.first();
        values[i + 1] = result.second();
    }
    if (i < n)
        values[i] = f (DoublePair::both (values[i])).first();
}
} // namespace Vexor
