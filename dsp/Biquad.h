#pragma once

#include "DoublePair.h"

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

    double processSample (int channel, double x)
    {
        // Just below the smallest normal double.
        constexpr double denormalThreshold = 2.22507e-308;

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
// samples goes through and written back by storeState(). Each lane does processSample's
// arithmetic in the same order, so the output is the same bit for bit; the one difference
// is that a result of -0 leaves as +0. Where the processor already flushes subnormal
// results to zero, process<false> leaves the flushing to it.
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
        // Just below the smallest normal double.
        const DoublePair denormalThreshold = DoublePair::both (2.22507e-308);

        DoublePair y = x;
        if (!passesThrough)
        {
            y = ((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1 - a2 * y2;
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
