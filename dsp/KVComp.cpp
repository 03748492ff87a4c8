#include "KVComp.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// At amount 1 the threshold sits this far below 0 dBFS, and the make-up is scaled from it.
constexpr double amountRangeDb = 72.0;

double pow10 (double x)
{
    return std::pow (10.0, x);
}

double quarterPower (double x)
{
    return std::pow (x, 0.25);
}

// Make-up rises slowly at low amounts and steeply towards the top of the range.
double makeupCurve (double x)
{
    return std::pow (x, 2.25);
}
} // namespace

KVComp::KVComp() = default;

void KVComp::prepare (double rate)
{
    grEnvelope.setSampleRate (rate);
    grMeterEnvelope.setSampleRate (rate);
    amountSmoother.setSampleRate (rate);
    ratioSmoother.setSampleRate (rate);

    for (Biquad* filter : {&sidechainLowShelf, &tiltLowShelf, &tiltHighShelf, &loPreserveHighPass,
                           &hiPreserveLowPass})
        filter->prepare (rate);
}

void KVComp::updateStyle()
{
    grEnvelope.attackMs = attackMs;
    grEnvelope.updateAttack();
    grEnvelope.releaseMs = releaseMs;
    grEnvelope.updateRelease();
}

void KVComp::processSample (double& left, double& right)
{
    const double inL = left;
    const double inR = right;

    // The detector hears a filtered copy; the audio itself never passes these filters.
    double sL = inL;
    double sR = inR;
    for (Biquad* filter : {&sidechainLowShelf, &hiPreserveLowPass, &loPreserveHighPass,
                           &tiltLowShelf, &tiltHighShelf})
    {
        sL = filter->processSample (0, sL);
        sR = filter->processSample (1, sR);
    }

    const double level = (std::abs (sL) + std::abs (sR)) * 0.5;
    const double levelDb = floorGain > level ? floorDb : 20.0 * std::log10 (level);

    const double a = amountSmoother.process (amount);
    const double thresholdDb = a * -amountRangeDb;

    // The make-up follows the ratio setting at once, while the gain computer glides to it.
    const double makeupDb = amountRangeDb * autoGain * ratioPower.get (ratio / 20.0, quarterPower) *
                            amountPower.get (a, makeupCurve);
    const double makeupGain = makeupPower.get (makeupDb / 20.0, pow10);

    const double r = ratioSmoother.process (ratio);
    const double y = (thresholdDb - levelDb) * (1.0 - 1.0 / r);
    const double gr = -std::min (0.0, y);

    const double g = grEnvelope.process (gr);

    // Drive the saturation harder the more we compress, then hand most of that drive back.
    const double drive = drivePower.get (g * harmonics / 20.0, pow10);
    const double compensation =
        compensationPower.get (g * harmonicsCompensation * harmonics / 20.0, pow10);
    const double shapedL = std::tanh (inL * drive) / drive * compensation;
    const double shapedR = std::tanh (inR * drive) / drive * compensation;

    gainReductionMeterDb = -grMeterEnvelope.process (g);

    const double gain = gainPower.get (-g / 20.0, pow10);
    left = (gain * shapedL) * makeupGain;
    right = (gain * shapedR) * makeupGain;
}
