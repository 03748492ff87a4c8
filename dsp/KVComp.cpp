#include "KVComp.h"

#include <algorithm>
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
    const double g = run.reduce (0, grEnvelope);
    gainReductionMeterDb = -grMeterEnvelope.process (g);
    run.powers (1);
    const Vexor::DoublePair out = run.output (in, 0);
    run.finish();
    left = out.first();
    right = out.second();
}
