#include "VexorEffect.h"

#include <algorithm>
#include <cmath>

void VexorEffect::prepare (double rate)
{
    activeSmoother.setSampleRate (rate);
    mixSmoother.setSampleRate (rate);
    wetGain.smoother.setSampleRate (rate);
    compressor.prepare (rate);
    shapeHighShelf.prepare (rate);
    shapeLowShelf.prepare (rate);
    grHold.setSampleRate (rate);
    punch.fastEnvelope.setSampleRate (rate);
    punch.slowEnvelope.setSampleRate (rate);
}

void VexorEffect::prepareOutput (double rate)
{
    limiter.envelope.setSampleRate (rate);
    limiter.enableSmoother.setSampleRate (rate);
    outputActiveSmoother.setSampleRate (rate);
    outputGain.smoother.setSampleRate (rate);
    outputPeakHold.setSampleRate (rate);
    outputMeter.envelope.setSampleRate (rate);
}

void VexorEffect::process (double& left, double& right, int numChannels)
{
    const double a = activeSmoother.process (active ? 1.0 : 0.0);

    // Fully bypassed: pass through and freeze every state and meter.
    if (!active && activeSmoother.settled())
        return;

    const double dryL = left;
    const double dryR = numChannels == 1 ? left : right;
    double wL = dryL;
    double wR = dryR;

    compressor.processSample (wL, wR);
    grHold.process (compressor.gainReductionMeterDb);

    wL = shapeHighShelf.processSample (0, wL);
    wR = shapeHighShelf.processSample (1, wR);
    wL = shapeLowShelf.processSample (0, wL);
    wR = shapeLowShelf.processSample (1, wR);

    const double p = punch.process ((std::abs (wL) + std::abs (wR)) * 0.5);
    wL *= p;
    wR *= p;

    const double d = wetGain.process();
    wL *= d;
    wR *= d;

    const double m = mixSmoother.process (solo ? 1.0 : mix.load());

    left = a * (m * wL + (1.0 - m) * dryL) + (1.0 - a) * left;
    right = a * (m * wR + (1.0 - m) * dryR) + (1.0 - a) * right;
}

void VexorEffect::processOutput (double& left, double& right, int numChannels)
{
    const double xL = left;
    const double xR = numChannels == 1 ? left : right;

    const double a = outputActiveSmoother.process (active ? 1.0 : 0.0);

    if (!active && outputActiveSmoother.settled())
        return;

    double yL = 0.0;
    double yR = 0.0;
    limiter.process (xL, xR, yL, yR);

    const double og = outputGain.process();
    yL *= og;
    yR *= og;

    const double v = (std::abs (yL) + std::abs (yR)) * 0.5;
    outputPeakHold.process (v);
    outputMeter.process (v);

    left = (1.0 - a) * xL + a * yL;
    right = (1.0 - a) * xR + a * yR;
}

float VexorEffect::getGainReduction() const
{
    // Past this much reduction the display is full.
    constexpr double fullScaleDb = -28.0;

    const double gr = std::clamp (compressor.gainReductionMeterDb.load(), fullScaleDb, 0.0);
    return static_cast<float> (std::pow (mix.load(), 0.5) * gr / fullScaleDb);
}

float VexorEffect::getMix() const
{
    return static_cast<float> (mix.load());
}

float VexorEffect::getLevel() const
{
    return static_cast<float> (1.0 -
                               std::min (outputMeter.levelDb.load(), 0.0) / outputMeter.floorDb);
}

float VexorEffect::getAmount() const
{
    return static_cast<float> (amount.load());
}

float VexorEffect::getMaxValue (int index) const
{
    switch (index)
    {
        case 0:
            return static_cast<float> (grHold.value.load() * mix.load());
        case 1:
            return static_cast<float> (outputPeakHold.value.load());
        default:
            return 0.0f;
    }
}
