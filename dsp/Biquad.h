#pragma once

#include "DoublePair.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Direct-form-I state and the shared coefficients of one channel.
struct BiquadChannel
{
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

// Stereo second-order filter: one design, shared by both channels, each with its own state.
// `q` is a reciprocal bandwidth in octaves rather than a filter Q.
class Biquad
{
public:
    enum Type : int32_t
    {
        peak = 0,
        lowShelf = 1,
        highShelf = 2,
        lowPass = 3,
        highPass = 4,
        bandPass = 5,
        bandPassConstantSkirt = 6
    };

    struct Coefficients
    {
        double a0, a1, a2, b0, b1, b2;
    };

    // Outputs silence until update() runs.
    Biquad() = default;
    Biquad (int32_t filterType, double frequencyHz, double qValue, double gain);

    static Coefficients calculateCoefficients (int32_t type, double frequency, double q,
                                               double gainDb, double sampleRate);

    // Redesigns from the current settings; the filter state is kept so it retunes smoothly.
    void update();

    // New rate: state cleared, then redesigned.
    void prepare (double rate);

    // Clears the state, as in a new filter.
    void reset();

    // Whether every state word is below `limit` in magnitude.
    bool hasStateBelow (double limit) const;

    // Outputs smaller than this in magnitude are flushed to zero: just below the smallest
    // normal double.
    static constexpr double denormalThreshold = 2.22507e-308;

    double processSample (int channel, double x)
    {
        BiquadChannel& c = channel == 0 ? left : right;
        double y = ((c.b1 * c.x1 + c.b0 * x) + c.b2 * c.x2) - c.a1 * c.y1 - c.a2 * c.y2;

        if ((y > 0.0 && y < denormalThreshold) || (y < 0.0 && y > -denormalThreshold))
            y = 0.0;

        c.x2 = c.x1;
        c.y2 = c.y1;
        c.y1 = y;
        c.x1 = x;
        return y;
    }

    BiquadChannel left;
    BiquadChannel right;
    double sampleRate = 44100.0;
    double frequency = 1000.0;
    double q = 0.5;
    double gainDb = 0.0;
    int32_t type = lowPass;
};

// Both channels of one Biquad in a single pass, its state held in locals while a run of
// samples goes through and written back by storeState(). Each lane takes the same five
// products as processSample, summed so that the new input comes in last: the sum of the
// stored terms is ready early, and a chain of filters passes a sample on after one
// multiply and one add each. The rounding therefore differs from processSample's by a
// few units in the last place. Where the processor already flushes subnormal results to
// zero, process<false> leaves the flushing to it.
class StereoBiquad
{
public:
    explicit StereoBiquad (const Biquad& filter)
        : b0 (pair (filter.left.b0, filter.right.b0))
        , b1 (pair (filter.left.b1, filter.right.b1))
        , b2 (pair (filter.left.b2, filter.right.b2))
        , a1 (pair (filter.left.a1, filter.right.a1))
        , a2 (pair (filter.left.a2, filter.right.a2))
        , x1 (pair (filter.left.x1, filter.right.x1))
        , x2 (pair (filter.left.x2, filter.right.x2))
        , y1 (pair (filter.left.y1, filter.right.y1))
        , y2 (pair (filter.left.y2, filter.right.y2))
        , passesThrough (isIdentity (filter.left) && isIdentity (filter.right))
    {
    }

    template <bool flushSubnormals = true>
    Vexor::DoublePair process (Vexor::DoublePair x)
    {
        using Vexor::DoublePair;
        const DoublePair denormalThreshold = DoublePair::both (Biquad::denormalThreshold);

        DoublePair y = x;
        if (!passesThrough)
        {
            y = b0 * x + (((b1 * x1 + b2 * x2) - a2 * y2) - a1 * y1);
            if (flushSubnormals)
                y = bitAndNot (lessThan (abs (y), denormalThreshold), y);
        }

        x2 = x1;
        y2 = y1;
        y1 = y;
        x1 = x;
        return y;
    }

    void storeState (Biquad& filter) const
    {
        filter.left.x1 = x1.first();
        filter.right.x1 = x1.second();
        filter.left.x2 = x2.first();
        filter.right.x2 = x2.second();
        filter.left.y1 = y1.first();
        filter.right.y1 = y1.second();
        filter.left.y2 = y2.first();
        filter.right.y2 = y2.second();
    }

private:
    static Vexor::DoublePair pair (double left, double right)
    {
        return Vexor::DoublePair::of (left, right);
    }

    // A design whose numerator equals its denominator (a shelf at 0 dB) passes its input
    // unchanged; its state then simply follows the input.
    static bool isIdentity (const BiquadChannel& c)
    {
        return c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2;
    }

    Vexor::DoublePair b0, b1, b2, a1, a2;
    Vexor::DoublePair x1, x2, y1, y2;
    bool passesThrough;
};

// Biquads run one after another on both channels. Each filter's input is the output of
// the one before, so a filter's stored inputs are the previous filter's stored outputs:
// besides each filter's last two outputs only the chain's own last two inputs are kept,
// which leaves fewer values to carry from sample to sample. Filters at 0 dB drop out.
template <size_t maxFilters>
class StereoBiquadChain
{
public:
    // The filters in the order the signal passes them.
    explicit StereoBiquadChain (const std::array<Biquad*, maxFilters>& filtersInOrder)
        : filters (filtersInOrder)
    {
        x1 = pair (filters[0]->left.x1, filters[0]->right.x1);
        x2 = pair (filters[0]->left.x2, filters[0]->right.x2);

        const BiquadChannel* before[2] = {nullptr, nullptr};
        for (Biquad* f : filters)
        {
            const BiquadChannel* channels[2] = {&f->left, &f->right};
            for (int c = 0; c < 2; ++c)
            {
                if (before[c] != nullptr &&
                    !(channels[c]->x1 == before[c]->y1 && channels[c]->x2 == before[c]->y2))
                    linkedStates = false;
                if (isIdentity (*channels[c]) &&
                    !(channels[c]->y1 == channels[c]->x1 && channels[c]->y2 == channels[c]->x2))
                    linkedStates = false;
                before[c] = channels[c];
            }

            if (isIdentity (f->left) && isIdentity (f->right))
                continue;

            Stage& s = stages[count++];
            s.b0 = pair (f->left.b0, f->right.b0);
            s.b1 = pair (f->left.b1, f->right.b1);
            s.b2 = pair (f->left.b2, f->right.b2);
            s.a1 = pair (f->left.a1, f->right.a1);
            s.a2 = pair (f->left.a2, f->right.a2);
            s.y1 = pair (f->left.y1, f->right.y1);
            s.y2 = pair (f->left.y2, f->right.y2);
        }
    }

    // Whether the stored states fit together as a chain's do. They always do, unless a
    // filter of the chain was run on its own; then run the filters one by one instead.
    bool linked() const { return linkedStates; }

    // The number of filters that are not at 0 dB.
    size_t size() const { return count; }

    // Calls f with the number of filters as a compile-time constant, for a loop over
    // process<n>().
    template <typename Function>
    void withSize (Function&& f)
    {
        switch (count)
        {
            case 0:
                f (std::integral_constant<size_t, 0>{});
                break;
            case 1:
                f (std::integral_constant<size_t, 1>{});
                break;
            case 2:
                f (std::integral_constant < size_t, 2 <= maxFilters ? 2 : 0 > {});
                break;
            case 3:
                f (std::integral_constant < size_t, 3 <= maxFilters ? 3 : 0 > {});
                break;
            case 4:
                f (std::integral_constant < size_t, 4 <= maxFilters ? 4 : 0 > {});
                break;
            default:
                f (std::integral_constant < size_t, 5 <= maxFilters ? 5 : 0 > {});
                break;
        }
    }

    // One sample through the chain; n must be size().
    template <size_t n, bool flushSubnormals = true>
    VEXOR_ALWAYS_INLINE Vexor::DoublePair process (Vexor::DoublePair x)
    {
        using Vexor::DoublePair;
        const DoublePair denormalThreshold = DoublePair::both (Biquad::denormalThreshold);

        DoublePair in = x;
        DoublePair in1 = x1;
        DoublePair in2 = x2;
        for (size_t k = 0; k < n; ++k)
        {
            Stage& s = stages[k];
            DoublePair y = s.b0 * in + (((s.b1 * in1 + s.b2 * in2) - s.a2 * s.y2) - s.a1 * s.y1);
            if (flushSubnormals)
                y = bitAndNot (lessThan (abs (y), denormalThreshold), y);

            in1 = s.y1;
            in2 = s.y2;
            s.y2 = s.y1;
            s.y1 = y;
            in = y;
        }
        x2 = x1;
        x1 = x;
        return in;
    }

    // Writes the states back into the filters.
    void storeState() const
    {
        Vexor::DoublePair h1 = x1;
        Vexor::DoublePair h2 = x2;
        size_t k = 0;
        for (Biquad* f : filters)
        {
            f->left.x1 = h1.first();
            f->right.x1 = h1.second();
            f->left.x2 = h2.first();
            f->right.x2 = h2.second();
            if (!(isIdentity (f->left) && isIdentity (f->right)))
            {
                h1 = stages[k].y1;
                h2 = stages[k].y2;
                ++k;
            }
            f->left.y1 = h1.first();
            f->right.y1 = h1.second();
            f->left.y2 = h2.first();
            f->right.y2 = h2.second();
        }
    }

private:
    struct Stage
    {
        Vexor::DoublePair b0, b1, b2, a1, a2, y1, y2;
    };

    static Vexor::DoublePair pair (double left, double right)
    {
        return Vexor::DoublePair::of (left, right);
    }

    static bool isIdentity (const BiquadChannel& c)
    {
        return c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2;
    }

    std::array<Biquad*, maxFilters> filters;
    Vexor::DoublePair x1, x2;
    Stage stages[maxFilters];
    size_t count = 0;
    bool linkedStates = true;
};
