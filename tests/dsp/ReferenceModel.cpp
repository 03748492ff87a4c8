/*
 * Builds the reference engine from plain blocks: one-pole smoothers and followers whose
 * coefficients come from coefficientFor, one-second peak and reduction holds, biquad filters, and
 * a compressor that detects on a filtered sidechain but applies gain to the unfiltered input.
 * ReferenceModel::process runs the oversampled stage (compressor, shape shelves, punch, wet gain,
 * mix, fade-in) once per sub-sample, and processOutput runs the host-rate stage (limiter, output
 * gain, meters, bypass crossfade), reading the dry pair that process stored last. Both stages
 * share the bypass state through startBypassedIfNew and bypassHasSettled. Coefficients keep their
 * 44100 Hz defaults until prepare and prepareOutput pass the real rates.
 */
#include "ReferenceModel.h"

#include <algorithm>
#include <cmath>

namespace refmodel
{
namespace
{
constexpr double floorDb96 = -96.0;
// 10^-4.8 is -96 dB as a gain, so the floor test and the floor value below agree.
const double floorGain96 = std::pow (10.0, -4.8);
// ln 2 rounded to single precision, then widened.
constexpr double ln2 = 0.6931471824645996;
constexpr double twoPi = 6.28318530718;

double levelToDb (double level, double floorGain, double floorDb)
{
    // Levels below floorGain read as floorDb instead of reaching log10 of zero; with the -96 dB
    // pair a level of 0 gives -96.
    return floorGain > level ? floorDb : 20.0 * std::log10 (level);
}
} // namespace

double coefficientFor (double timeMs, double sampleRate, double logResidual)
{
    // A zero time means an instant jump: coefficient 1 makes the next value equal the target.
    if (timeMs == 0.0)
        return 1.0;
    // Spreads logResidual over the time in samples: 20 ms at 44100 Hz is 882 samples, so the
    // exponent is logResidual / 882.
    return 1.0 - std::exp (logResidual / ((timeMs * 0.001) * sampleRate));
}

Smoother::Smoother (double timeMsIn, double startValue, double logResidualIn)
{
    timeMs = timeMsIn;
    current = startValue;
    logResidual = logResidualIn;
    updateCoefficient();
}

void Smoother::setSampleRate (double rate)
{
    sampleRate = rate;
    updateCoefficient();
}

void Smoother::updateCoefficient()
{
    coefficient = coefficientFor (timeMs, sampleRate, logResidual);
    // Starts previous away from current (its negation, or 1 when current is 0) so the settle test
    // in process isn't tripped just because the two start equal.
    previous = current == 0.0 ? 1.0 : -current;
}

double Smoother::process (double target)
{
    const double n = (target - current) * coefficient + current;
    // Settles when the new value repeats the one from two calls back: either rounding has stopped
    // moving the value for two steps, or it alternates between two values. The value then snaps
    // exactly to the target.
    if (n == previous)
    {
        current = target;
        previous = target;
        settled = true;
    }
    else
    {
        previous = current;
        current = n;
        settled = false;
    }
    return current;
}

Follower::Follower (double attack, double release, double logResidualIn, double initialState)
{
    attackMs = attack;
    releaseMs = release;
    logResidual = logResidualIn;
    state = initialState;
    updateAttack();
    updateRelease();
}

void Follower::setSampleRate (double rate)
{
    sampleRate = rate;
    updateAttack();
    updateRelease();
}

void Follower::updateAttack()
{
    attackCoefficient = coefficientFor (attackMs, sampleRate, logResidual);
}

void Follower::updateRelease()
{
    releaseCoefficient = coefficientFor (releaseMs, sampleRate, logResidual);
}

double Follower::process (double x)
{
    // Rising input uses the attack coefficient and falling input the release one; equal input
    // leaves the state alone.
    if (x > state)
        state = (x - state) * attackCoefficient + state;
    else if (x < state)
        state = (x - state) * releaseCoefficient + state;
    return state;
}

void PeakHold::process (double amplitude)
{
    // Keeps the highest level in dB, floored at -96, and restarts its count on each new maximum.
    const double level = levelToDb (std::fabs (amplitude), floorGain96, floorDb96);
    if (level > value)
    {
        value = level;
        count = 0;
    }
    count = count + 1;
    // periodSamples equals the sample rate, so a maximum not renewed within one second of samples
    // drops back to -96 dB.
    if (count >= static_cast<int> (periodSamples))
    {
        count = 0;
        value = -96.0;
    }
}

void GrHold::process (double gainReductionDb)
{
    // Reduction is negative dB, so this keeps the deepest value, clamped to -96..0, and returns to
    // 0 one second of samples after the last new minimum.
    if (gainReductionDb < value)
    {
        value = std::clamp (gainReductionDb, -96.0, 0.0);
        count = 0;
    }
    count = count + 1;
    if (count >= static_cast<int> (periodSamples))
    {
        count = 0;
        value = 0.0;
    }
}

Filter::Filter (int typeIn, double frequencyIn, double qIn, double gainDbIn)
    : type (typeIn)
    , frequency (frequencyIn)
    , q (qIn)
    , gainDb (gainDbIn)
{
    design();
}

void Filter::design()
{
    // Uses the sampleRate member, so setters that call design keep the last prepared rate.
    const double w0 = twoPi * frequency / sampleRate;
    const double cosw0 = std::cos (w0);
    const double sinw0 = std::sin (w0);

    double nb0 = 0.0, nb1 = 0.0, nb2 = 0.0, na0 = 1.0, na1 = 0.0, na2 = 0.0;

    if (type == lowShelf || type == highShelf)
    {
        const double A = std::pow (10.0, gainDb / 40.0);
        // Maps q onto a shelf slope: q 1 gives 0.8 / 11.8 * 1.2 + 0.3 ≈ 0.381.
        const double s = ((q - 0.2) / 11.8) * 1.2 + 0.3;
        const double Qs = 1.0 / (2.0 * std::sinh ((ln2 * 0.5) * (1.0 / s)));
        const double X = std::pow (1.0 / Qs, 2.0);
        const double invS = (X - 2.0) / (A + 1.0 / A) + 1.0;
        const double S = 1.0 / invS;
        // (A + 1/A)(1/S - 1) + 2 reduces algebraically to X, so alpha equals sin(w0) / (2 * Qs);
        // the longer form evaluates each step in the written order.
        const double alpha = (sinw0 / 2.0) * std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
        const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;

        if (type == lowShelf)
        {
            nb0 = A * ((A + 1.0) - (A - 1.0) * cosw0 + twoSqrtAAlpha);
            nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosw0);
            nb2 = A * ((A + 1.0) - (A - 1.0) * cosw0 - twoSqrtAAlpha);
            na0 = (A + 1.0) + (A - 1.0) * cosw0 + twoSqrtAAlpha;
            na1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosw0);
            na2 = (A + 1.0) + (A - 1.0) * cosw0 - twoSqrtAAlpha;
        }
        else
        {
            nb0 = A * ((A + 1.0) + (A - 1.0) * cosw0 + twoSqrtAAlpha);
            nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosw0);
            nb2 = A * ((A + 1.0) + (A - 1.0) * cosw0 - twoSqrtAAlpha);
            na0 = (A + 1.0) - (A - 1.0) * cosw0 + twoSqrtAAlpha;
            na1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosw0);
            na2 = (A + 1.0) - (A - 1.0) * cosw0 - twoSqrtAAlpha;
        }
    }
    else
    {
        // q enters through sinh: q 0.5 gives Q = 1 / (2 sinh(ln 2)) ≈ 0.667, and q 1 gives about
        // 1.414.
        const double Q = 1.0 / (2.0 * std::sinh ((ln2 * 0.5) * (1.0 / q)));
        const double alpha = sinw0 / (2.0 * Q);

        if (type == lowPass)
        {
            nb0 = (1.0 - cosw0) / 2.0;
            nb1 = 1.0 - cosw0;
            nb2 = (1.0 - cosw0) / 2.0;
        }
        else
        {
            // Every non-shelf type other than lowPass takes the high-pass numerator.
            nb0 = (1.0 + cosw0) / 2.0;
            nb1 = -(1.0 + cosw0);
            nb2 = (1.0 + cosw0) / 2.0;
        }
        na0 = 1.0 + alpha;
        na1 = -2.0 * cosw0;
        na2 = 1.0 - alpha;
    }

    // Dividing by na0 makes the leading denominator 1, which process relies on by never scaling y
    // by it.
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
}

void Filter::prepare (double rate)
{
    sampleRate = rate;
    for (int c = 0; c < 2; ++c)
        x1[c] = x2[c] = y1[c] = y2[c] = 0.0;
    design();
}

double Filter::process (int channel, double x)
{
    // Direct form I: each channel keeps its own two past inputs and outputs, so channel must be 0
    // or 1.
    double y =
        ((b1 * x1[channel] + b0 * x) + b2 * x2[channel]) - a1 * y1[channel] - a2 * y2[channel];
    // Nonzero results smaller in magnitude than the bound become 0, so a decaying tail ends at
    // exact zero instead of feeding tiny values back.
    if ((0.0 < y && y < 2.22507e-308) || (-2.22507e-308 < y && y < 0.0))
        y = 0.0;
    x2[channel] = x1[channel];
    y2[channel] = y1[channel];
    y1[channel] = y;
    x1[channel] = x;
    return y;
}

void Compressor::prepare (double rate)
{
    grEnvelope.setSampleRate (rate);
    grMeterEnvelope.setSampleRate (rate);
    amountSmoother.setSampleRate (rate);
    ratioSmoother.setSampleRate (rate);
    sidechainLowShelf.prepare (rate);
    tiltLowShelf.prepare (rate);
    tiltHighShelf.prepare (rate);
    loPreserveHighPass.prepare (rate);
    hiPreserveLowPass.prepare (rate);
}

void Compressor::updateStyle()
{
    grEnvelope.attackMs = attackMs;
    // Both times are converted at the follower's current rate; prepare recomputes them for a new
    // rate.
    grEnvelope.updateAttack();
    grEnvelope.releaseMs = releaseMs;
    grEnvelope.updateRelease();
}

void Compressor::processSample (double& left, double& right, bool metering)
{
    const double inL = left;
    const double inR = right;

    double sL = inL;
    double sR = inR;
    // These filters shape only the detector signal; the gain is applied to the unfiltered input
    // further down.
    for (Filter* f : {&sidechainLowShelf, &hiPreserveLowPass, &loPreserveHighPass, &tiltLowShelf,
                      &tiltHighShelf})
    {
        sL = f->process (0, sL);
        sR = f->process (1, sR);
    }

    const double level = (std::fabs (sL) + std::fabs (sR)) * 0.5;
    const double levelDb = levelToDb (level, floorGain96, floorDb96);

    const double a = amountSmoother.process (amount);
    // Amount lowers the threshold linearly: a smoothed amount of 0.5 puts it at -36 dB.
    const double thresholdDb = a * -72.0;
    // Make-up grows with the smoothed amount and the unsmoothed ratio: autoGain 0.55, ratio 12 and
    // amount 0.5 give 72 * 0.55 * 0.6^0.25 * 0.5^2.25 ≈ 7.3 dB.
    const double makeupDb = 72.0 * autoGain * std::pow (ratio / 20.0, 0.25) * std::pow (a, 2.25);
    const double makeupGain = std::pow (10.0, makeupDb / 20.0);

    const double r = ratioSmoother.process (ratio);
    // Level -20 dB against -36 dB with ratio 12 gives y = -16 * 11/12 ≈ -14.7, so gr ≈ 14.7 dB; a
    // level below the threshold makes y positive and gr 0.
    const double y = (thresholdDb - levelDb) * (1.0 - 1.0 / r);
    const double gr = -std::min (0.0, y);

    const double g = grEnvelope.process (gr);

    // Drive rises with the reduction: g 6 dB at harmonics 1 drives by 10^0.3 ≈ 2, and compensation
    // 0.28 adds back about 1.7 dB; at harmonics 0 both are 1 but the input still passes through
    // tanh.
    const double drive = std::pow (10.0, g * harmonics / 20.0);
    const double compensation = std::pow (10.0, g * harmonicsCompensation * harmonics / 20.0);
    const double shapedL = std::tanh (inL * drive) / drive * compensation;
    const double shapedR = std::tanh (inR * drive) / drive * compensation;

    if (metering)
        gainReductionMeterDb = -grMeterEnvelope.process (g);

    const double gain = std::pow (10.0, -g / 20.0);
    left = (gain * shapedL) * makeupGain;
    right = (gain * shapedR) * makeupGain;
}

void ReferenceModel::prepare (double rate)
{
    activeSmoother.setSampleRate (rate);
    mixSmoother.setSampleRate (rate);
    wetGainSmoother.setSampleRate (rate);
    compressor.prepare (rate);
    shapeHighShelf.prepare (rate);
    shapeLowShelf.prepare (rate);
    grHold.setSampleRate (rate);
    punchFast.setSampleRate (rate);
    punchSlow.setSampleRate (rate);
}

void ReferenceModel::prepareOutput (double rate)
{
    limiterEnvelope.setSampleRate (rate);
    outputActiveSmoother.setSampleRate (rate);
    outputGainSmoother.setSampleRate (rate);
    outputPeakHold.setSampleRate (rate);
    meterEnvelope.setSampleRate (rate);
}

void ReferenceModel::setShapeDb (double db)
{
    // The two shape shelves always share one gain.
    shapeHighShelf.gainDb = db;
    shapeHighShelf.design();
    shapeLowShelf.gainDb = db;
    shapeLowShelf.design();
}

void ReferenceModel::setTiltDb (double tiltLowDb, double tiltHighDb)
{
    compressor.tiltLowShelf.gainDb = tiltLowDb;
    compressor.tiltLowShelf.design();
    compressor.tiltHighShelf.gainDb = tiltHighDb;
    compressor.tiltHighShelf.design();
}

void ReferenceModel::setLoPreserveHz (double hz)
{
    compressor.loPreserveHighPass.frequency = hz;
    compressor.loPreserveHighPass.design();
}

void ReferenceModel::setHiPreserveHz (double hz)
{
    compressor.hiPreserveLowPass.frequency = hz;
    compressor.hiPreserveLowPass.design();
}

void ReferenceModel::setAttackMs (double ms)
{
    compressor.attackMs = ms;
    compressor.updateStyle();
}

void ReferenceModel::setReleaseMs (double ms)
{
    compressor.releaseMs = ms;
    compressor.updateStyle();
}

// A new engine that starts bypassed rests there; the bypass fade brings it in later.
void ReferenceModel::startBypassedIfNew()
{
    // Acts only on an inactive engine whose fade-in smoother is still at its starting 0; after
    // this runs, or after any active sample, that smoother is nonzero, so it fires at most once.
    if (active || activeSmoother.current != 0.0)
        return;
    // Marks the process stage fully faded in and the output fade fully at bypass, both settled, so
    // the engine rests in bypass from its first sample with no crossfade.
    activeSmoother.current = activeSmoother.previous = 1.0;
    activeSmoother.settled = true;
    outputActiveSmoother.current = outputActiveSmoother.previous = 0.0;
    outputActiveSmoother.settled = true;
}

bool ReferenceModel::bypassHasSettled() const
{
    // Needs both the flag and an exact 0, so a fade toward bypass only counts once the smoother
    // has itself reached zero.
    return outputActiveSmoother.settled && outputActiveSmoother.current == 0.0;
}

void ReferenceModel::follow (double left, double right, int numChannels)
{
    const double dryL = left;
    // Mono input reuses left as the right channel.
    const double dryR = numChannels == 1 ? left : right;
    lastDryL = dryL;
    lastDryR = dryR;
    double wL = dryL;
    double wR = dryR;
    // Metering is off, so the gain-reduction meter holds still while bypass rests.
    compressor.processSample (wL, wR, false);

    // The wet path only feeds the punch followers here, which only count with punch.
    if (punchAmount != 0.0)
    {
        wL = shapeHighShelf.process (0, wL);
        wR = shapeHighShelf.process (1, wR);
        wL = shapeLowShelf.process (0, wL);
        wR = shapeLowShelf.process (1, wR);
        const double e = (std::fabs (wL) + std::fabs (wR)) * 0.5;
        punchFast.process (e);
        punchSlow.process (e);
    }

    // The wet-gain and mix smoothers keep tracking their targets while bypass rests.
    wetGainSmoother.process (wetGainTarget);
    mixSmoother.process (solo ? 1.0 : mix);
}

void ReferenceModel::relaxOutput()
{
    // With target 0 the limiter envelope only releases while bypass rests.
    limiterEnvelope.process (0.0);
    outputGainSmoother.process (mute ? 0.0 : outputGain);
}

void ReferenceModel::process (double& left, double& right, int numChannels)
{
    // Must run before the bypass test so a new bypassed engine rests at once; processOutput makes
    // the same call.
    startBypassedIfNew();
    // Bypass fades in the output stage; once it rests, this stage passes its input.
    if (!active && bypassHasSettled())
    {
        // left and right stay unchanged, so the output stage receives the input.
        follow (left, right, numChannels);
        return;
    }
    // A new engine's fade-in.
    const double a = activeSmoother.process (1.0);

    const double dryL = left;
    const double dryR = numChannels == 1 ? left : right;
    lastDryL = dryL;
    lastDryR = dryR;
    double wL = dryL;
    double wR = dryR;

    compressor.processSample (wL, wR);
    // The hold only sees the reduction meter on processed samples.
    grHold.process (compressor.gainReductionMeterDb);

    wL = shapeHighShelf.process (0, wL);
    wR = shapeHighShelf.process (1, wR);
    wL = shapeLowShelf.process (0, wL);
    wR = shapeLowShelf.process (1, wR);

    const double e = (std::fabs (wL) + std::fabs (wR)) * 0.5;
    const double fast = punchFast.process (e);
    const double slow = punchSlow.process (e);
    const double fastDb = levelToDb (fast, floorGain96, floorDb96);
    const double slowDb = levelToDb (slow, floorGain96, floorDb96);
    // Boosts while the fast follower runs above the slow one: fast -10 dB, slow -16 dB and
    // punchAmount 0.6 give 10^(3.6/20) ≈ 1.51.
    const double p = std::pow (10.0, (fastDb - slowDb) * punchAmount / 20.0);
    wL = wL * p;
    wR = wR * p;

    const double d = wetGainSmoother.process (wetGainTarget);
    wL = wL * d;
    wR = wR * d;

    const double m = mixSmoother.process (solo ? 1.0 : mix);

    const double inL = left;
    const double inR = right;
    // inL equals dryL, but for mono inR is the right argument rather than the copied left, so the
    // fade-in blends the right channel toward whatever right held.
    left = a * (m * wL + (1.0 - m) * dryL) + (1.0 - a) * inL;
    right = a * (m * wR + (1.0 - m) * dryR) + (1.0 - a) * inR;
}

void ReferenceModel::processOutput (double& left, double& right, int numChannels)
{
    const double xL = left;
    const double xR = numChannels == 1 ? left : right;

    startBypassedIfNew();
    if (!active && bypassHasSettled())
    {
        relaxOutput();
        return;
    }
    // Fades toward 1 when active and 0 when bypassed; this smoother carries the bypass crossfade.
    const double a = outputActiveSmoother.process (active ? 1.0 : 0.0);
    // On the sample where the fade settles at bypass the stored dry pair is output; from the next
    // sample on, the rest test above returns first.
    if (!active && outputActiveSmoother.settled)
    {
        left = lastDryL;
        right = lastDryR;
        return;
    }

    const double peak = std::max (std::fabs (xL), std::fabs (xR));
    const double peakDb = levelToDb (peak, floorGain96, floorDb96);
    // Acts above -0.1 dB, reducing by the overshoot plus 0.1: a 0 dB peak gives over 0.1 and gain
    // 10^(-0.005) ≈ 0.989, landing at -0.1 dB.
    const double over = peakDb > -0.1 ? peakDb + 0.1 : 0.0;
    const double e = limiterEnvelope.process (over);
    const double limGain = std::pow (10.0, -e / 20.0);
    double yL = limGain * xL;
    double yR = limGain * xR;

    const double og = outputGainSmoother.process (mute ? 0.0 : outputGain);
    yL = yL * og;
    yR = yR * og;

    const double v = (std::fabs (yL) + std::fabs (yR)) * 0.5;
    outputPeakHold.process (v);

    // The meter reads about 6 dB below the average magnitude and is floored at -48 dB, the bottom
    // of getLevel's scale.
    const double u = std::pow (10.0, -0.3) * v;
    const double uDb = levelToDb (u, std::pow (10.0, -2.4), -48.0);
    levelDb = meterEnvelope.process (uDb);

    // The bypass fade, between the finished output and the dry pair.
    const double otherL = a == 1.0 ? xL : lastDryL;
    const double otherR = a == 1.0 ? xR : lastDryR;
    // When fully active (1 - a) is 0 and the result is yL; during the fade the other side is the
    // last dry pair.
    left = (1.0 - a) * otherL + a * yL;
    right = (1.0 - a) * otherR + a * yR;
}

float ReferenceModel::getGainReduction() const
{
    const double gr = std::clamp (compressor.gainReductionMeterDb, -28.0, 0.0);
    // -40 dB at mix 1 clamps to -28 and reads 1; mix 0 reads 0 whatever the meter.
    return static_cast<float> (std::pow (mix, 0.5) * gr / -28.0);
}

float ReferenceModel::getMix() const
{
    return static_cast<float> (mix);
}

float ReferenceModel::getLevel() const
{
    // -48..0 dB maps to 0..1, and levels above 0 dB read 1.
    return static_cast<float> (1.0 - std::min (levelDb, 0.0) / -48.0);
}

float ReferenceModel::getAmount() const
{
    return static_cast<float> (amount);
}

float ReferenceModel::getMaxValue (int index) const
{
    // Index 0 is the held reduction scaled linearly by mix, index 1 the held output peak in dB;
    // any other index reads 0.
    if (index == 0)
        return static_cast<float> (grHold.value * mix);
    if (index == 1)
        return static_cast<float> (outputPeakHold.value);
    return 0.0f;
}
} // namespace refmodel
