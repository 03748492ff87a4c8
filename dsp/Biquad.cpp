#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
// The sound was tuned with these truncated constants, not full-precision 2*pi and ln 2.
constexpr double twoPi = 6.28318530718;
constexpr double ln2 = 0.6931471824645996; // ln 2 in single precision, widened

// A corner at or above half the rate puts the poles on or outside the unit circle, so
// higher corners are designed here instead: w0 at most 0.98 pi keeps the poles of every
// design the engine uses well inside it, and leaves alone every corner the engine asks
// for at 44.1 kHz and above (at most 20 kHz, 0.4535 of the rate).
constexpr double highestCornerFraction = 0.49;

double qFromOctaves (double q)
{
    return 1.0 / (2.0 * std::sinh ((ln2 * 0.5) * (1.0 / q)));
}
} // namespace

Biquad::Biquad (int32_t filterType, double frequencyHz, double qValue, double gain)
{
    type = filterType;
    frequency = frequencyHz;
    q = qValue;
    gainDb = gain;
    update();
}

Biquad::Coefficients Biquad::calculateCoefficients (int32_t type, double frequency, double q,
                                                    double gainDb, double sampleRate)
{
    const double w0 = twoPi * std::min (frequency, highestCornerFraction * sampleRate) / sampleRate;
    const double cosW0 = std::cos (w0);
    const double sinW0 = std::sin (w0);

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 0.0, a1 = 0.0, a2 = 0.0;

    if (type == lowShelf || type == highShelf)
    {
        const double A = std::pow (10.0, gainDb / 40.0);

        // The shelves squeeze q into a narrow range of slopes before the cookbook's S.
        const double s = ((q - 0.2) / 11.8) * 1.2 + 0.3;
        const double Qs = 1.0 / (2.0 * std::sinh ((ln2 * 0.5) * (1.0 / s)));
        const double X = std::pow (1.0 / Qs, 2.0);
        const double invS = (X - 2.0) / (A + 1.0 / A) + 1.0;
        const double S = 1.0 / invS;
        const double alpha = (sinW0 / 2.0) * std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
        const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;

        if (type == lowShelf)
        {
            b0 = A * ((A + 1.0) - (A - 1.0) * cosW0 + twoSqrtAAlpha);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW0);
            b2 = A * ((A + 1.0) - (A - 1.0) * cosW0 - twoSqrtAAlpha);
            a0 = (A + 1.0) + (A - 1.0) * cosW0 + twoSqrtAAlpha;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW0);
            a2 = (A + 1.0) + (A - 1.0) * cosW0 - twoSqrtAAlpha;
        }
        else
        {
            b0 = A * ((A + 1.0) + (A - 1.0) * cosW0 + twoSqrtAAlpha);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW0);
            b2 = A * ((A + 1.0) + (A - 1.0) * cosW0 - twoSqrtAAlpha);
            a0 = (A + 1.0) - (A - 1.0) * cosW0 + twoSqrtAAlpha;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW0);
            a2 = (A + 1.0) - (A - 1.0) * cosW0 - twoSqrtAAlpha;
        }
    }
    else
    {
        const double Q = qFromOctaves (q);
        const double alpha = sinW0 / (2.0 * Q);

        a0 = 1.0 + alpha;
        a1 = -2.0 * cosW0;
        a2 = 1.0 - alpha;

        switch (type)
        {
            case peak:
            {
                const double A = std::pow (10.0, gainDb / 40.0);
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * cosW0;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a2 = 1.0 - alpha / A;
                break;
            }
            case lowPass:
                b0 = (1.0 - cosW0) / 2.0;
                b1 = 1.0 - cosW0;
                b2 = (1.0 - cosW0) / 2.0;
                break;
            case highPass:
                b0 = (1.0 + cosW0) / 2.0;
                b1 = -(1.0 + cosW0);
                b2 = (1.0 + cosW0) / 2.0;
                break;
            case bandPass:
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                break;
            default:
                b0 = Q * alpha;
                b1 = 0.0;
                b2 = -Q * alpha;
                break;
        }
    }

    return {a0, a1 / a0, a2 / a0, b0 / a0, b1 / a0, b2 / a0};
}

void Biquad::update()
{
    const Coefficients c = calculateCoefficients (type, frequency, q, gainDb, sampleRate);

    for (BiquadChannel* channel : {&left, &right})
    {
        channel->a0 = c.a0;
        channel->a1 = c.a1;
        channel->a2 = c.a2;
        channel->b0 = c.b0;
        channel->b1 = c.b1;
        channel->b2 = c.b2;
    }
}

void Biquad::reset()
{
    for (BiquadChannel* channel : {&left, &right})
        channel->x1 = channel->x2 = channel->y1 = channel->y2 = 0.0;
}

void Biquad::prepare (double rate)
{
    sampleRate = rate;
    reset();
    update();
}

bool Biquad::hasStateBelow (double limit) const
{
    for (const BiquadChannel* c : {&left, &right})
        for (const double v : {c->x1, c->x2, c->y1, c->y2})
            if (!(std::abs (v) < limit))
                return false;
    return true;
}
