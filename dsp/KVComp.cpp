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
    double meterDb = 0.0;
    run.analyse (&in, 1, [&meterDb] (double value) { meterDb = value; });
    const Vexor::DoublePair out = run.output (in, 0);
    run.finish();
    gainReductionMeterDb = meterDb;
    left = out.first();
    right = out.second();
}
