/*
 * Implements the compressor's lifecycle and single-sample path. prepare passes the rate to both
 * envelopes, both smoothers and the five filters. reset copies only the running state from a
 * freshly constructed compressor, so settings survive. hasStateBelow checks filters, smoothers and
 * levels in turn and stops at the first failure. processSample runs one sample through Run in the
 * order it requires: detect, reduce, powers, output, then finish.
 */
#include "KVComp.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

void KVComp::reset()
{
    // A default-built compressor supplies the starting values, so reset keeps matching the member
    // initialisers; the envelopes keep their coefficients and only take the fresh state.
    const KVComp fresh{};
    grEnvelope.state = fresh.grEnvelope.state;
    grMeterEnvelope.state = fresh.grMeterEnvelope.state;
    amountSmoother = fresh.amountSmoother;
    ratioSmoother = fresh.ratioSmoother;
    gainReductionMeterDb = fresh.gainReductionMeterDb;
    ratioPower = fresh.ratioPower;
    amountPower = fresh.amountPower;
    makeupPower = fresh.makeupPower;
    ratioSlope = fresh.ratioSlope;

    for (Biquad* filter : {&sidechainLowShelf, &tiltLowShelf, &tiltHighShelf, &loPreserveHighPass,
                           &hiPreserveLowPass})
        filter->reset();
}

bool KVComp::hasStateBelow (double filterLimit, double levelLimitDb) const
{
    for (const Biquad* filter : {&sidechainLowShelf, &tiltLowShelf, &tiltHighShelf,
                                 &loPreserveHighPass, &hiPreserveLowPass})
        if (!filter->hasStateBelow (filterLimit))
            return false;

    for (const double v : {amountSmoother.current, amountSmoother.previous, ratioSmoother.current,
                           ratioSmoother.previous})
        if (!std::isfinite (v))
            return false;

    // The negated comparison also rejects a NaN, which fails every comparison.
    for (const double db : {grEnvelope.state, grMeterEnvelope.state, gainReductionMeterDb.load()})
        if (!(std::abs (db) < levelLimitDb))
            return false;
    return true;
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
    Run run (*this);
    const Vexor::DoublePair in = Vexor::DoublePair::of (left, right);
    run.detect (&in, 1);
    // Passes the member envelope, so this one-sample path steps the stored state directly.
    const double g = run.reduce (0, grEnvelope);
    // Negated, so the meter shows the reduction as a level below zero dB.
    gainReductionMeterDb = -grMeterEnvelope.process (g);
    // Needs the reduction that reduce stored for sample 0, and output needs the gain this
    // computes; finish then writes the linked filter states back.
    run.powers (1);
    const Vexor::DoublePair out = run.output (in, 0);
    run.finish();
    left = out.first();
    right = out.second();
}
