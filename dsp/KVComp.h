#pragma once

#include "Biquad.h"
#include "Envelope.h"
#include "LastValueCache.h"
#include "RelaxedAtomic.h"
#include "SmootherGeneric.h"

#include <cmath>

// Stereo-linked compressor: one gain reduction for both channels, derived from a
// filtered copy of the input, with gain-reduction-driven saturation and make-up gain.
class KVComp
{
public:
    KVComp();
    virtual ~KVComp() = default;
    KVComp (const KVComp&) = default;
    KVComp& operator= (const KVComp&) = default;

    virtual void prepare (double rate);

    // Applies attackMs / releaseMs to the gain-reduction envelope.
    void updateStyle();

    void processSample (double& left, double& right);

    double attackMs = 0.0;
    double releaseMs = 0.0;
    double amount = 0.0;
    Vexor::RelaxedAtomic<double> gainReductionMeterDb{0.0};
    double ratio = 12.0;
    double harmonics = 0.0;
    double harmonicsCompensation = 0.0;
    double autoGain = 0.55;
    double floorDb = -96.0;
    double floorGain = std::pow (10.0, -4.8);
    Envelope grEnvelope{23.0, 80.0, Vexor::logResidualTimeConstant};
    Vexor::Smoothing::SmootherGeneric<double> amountSmoother{20.0, 0.0};
    Vexor::Smoothing::SmootherGeneric<double> ratioSmoother{20.0, 0.0};
    Envelope grMeterEnvelope{0.0, 1000.0, Vexor::logResidualTimeConstant};
    Biquad sidechainLowShelf{Biquad::lowShelf, 250.0, 1.0, -6.0};
    Biquad tiltLowShelf{Biquad::lowShelf, 635.0, 1.0, -6.0};
    Biquad tiltHighShelf{Biquad::highShelf, 635.0, 1.0, -6.0};
    Biquad loPreserveHighPass{Biquad::highPass, 20.0, 0.5, 0.0};
    Biquad hiPreserveLowPass{Biquad::lowPass, 20000.0, 0.5, 0.0};

private:
    // The make-up only changes while the amount glides or a setting moves.
    Vexor::LastValueCache ratioPower;
    Vexor::LastValueCache amountPower;
    Vexor::LastValueCache makeupPower;
    Vexor::LastValueCache drivePower;
    Vexor::LastValueCache compensationPower;
    Vexor::LastValueCache gainPower;
};
