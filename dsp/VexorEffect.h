#pragma once

#include "Biquad.h"
#include "Effect.h"
#include "EngineStages.h"
#include "HoldDetectors.h"
#include "KVComp.h"
#include "MeterSources.h"
#include "RelaxedAtomic.h"
#include "SmoothedParam.h"
#include "SmootherGeneric.h"

#include <cstddef>

// The whole signal chain. process() runs at the oversampled rate (compressor, shape,
// punch, wet gain, dry/wet); processOutput() at the host rate (limiter, output gain, meters).
class VexorEffect final : public Effect,
                          public GainMeterSource,
                          public LevelMeterSource,
                          public MaxPeakSource
{
public:
    VexorEffect() = default;

    void prepare (double rate) override;
    void prepareOutput (double rate) override;
    void process (double& left, double& right, int numChannels) override;
    void processOutput (double& left, double& right, int numChannels) override;

    // Back to the state a new engine starts in, keeping the controls and the filter
    // designs; prepare both stages again before use.
    void reset();

    // Whether no non-finite number has got into the state.
    bool hasFiniteState() const;

    // The processor keeps its input within this, about +120 dBFS: no audio comes near it,
    // and the float oversampler never overflows.
    static constexpr double inputLimit = 1048576.0;

    // Whether the state is finite and within what any input within inputLimit can put it
    // in. Filters retuned faster than they can follow (audio-rate automation) may take it
    // far beyond, on to infinity, where it stays: the engine then has to start afresh.
    bool hasStateInRange() const;

    // process() / processOutput() over a run of samples in place, with the same results as
    // calling them on each sample in turn. A null `right` feeds 0 in and takes nothing out,
    // as for a mono buffer. Instantiated for float and double.
    template <typename Sample>
    void processSamples (Sample* left, Sample* right, size_t numSamples, int numChannels);
    // The dry pair is what the host-rate stage fades to and from on bypass: the input as
    // it leaves the oversampler when nothing processes it, which only the caller can
    // produce. Needed while needsDryInput(); null dry pointers then stand for the stage's
    // own input (right only at one rate with nothing in between).
    template <typename Sample>
    void processOutputSamples (Sample* left, Sample* right, size_t numSamples, int numChannels,
                               const Sample* dryLeft = nullptr, const Sample* dryRight = nullptr);

    // Whether the next host-rate samples may take part of the dry pair: a bypass fade is
    // running or about to start.
    bool needsDryInput() const noexcept;
    // Whether the bypass fade has come to rest on the dry signal. From then on both stages
    // pass their input through; the level followers keep following it, the meters stand
    // still.
    bool bypassHasSettled() const noexcept;

    float getGainReduction() const override;
    float getMix() const override;
    float getLevel() const override;
    float getAmount() const override;
    float getMaxValue (int index) const override;

    bool solo = false;
    bool active = true;
    Vexor::RelaxedAtomic<double> mix{0.5};
    // Only reported to the editor; the compressor has its own amount.
    Vexor::RelaxedAtomic<double> amount{0.5};
    Vexor::Smoothing::SmootherGeneric<double> mixSmoother{20.0, 0.0};
    // Fades a new engine in from its input. Bypass is not faded here: a fade at this rate
    // lets the unlimited wet signal through the output stage's own fade.
    Vexor::Smoothing::SmootherGeneric<double> activeSmoother{20.0, 0.0};
    // The bypass fade, between the finished output and the dry pair, so that it never
    // passes the louder of the two. Starts on: a new engine is faded in above already.
    Vexor::Smoothing::SmootherGeneric<double> outputActiveSmoother{20.0, 1.0};
    KVComp compressor;
    Vexor::OutputGainStage outputGain;
    Biquad shapeHighShelf{Biquad::highShelf, 10000.0, 1.0, 3.0};
    Biquad shapeLowShelf{Biquad::lowShelf, 100.0, 1.0, 3.0};
    Vexor::OutputMeter outputMeter;
    Vexor::OutputLimiter limiter;
    Vexor::Metering::GrMaxValueDetector<1, -96> grHold;
    Vexor::Metering::MaxValueDetector<1, -96> outputPeakHold;
    Vexor::PunchShaper punch;
    SmoothedParam wetGain;

private:
    // A new engine that starts bypassed rests on bypass at once, and the bypass fade
    // brings it in later instead of its own fade-in.
    bool startsBypassed() const noexcept { return !active && activeSmoother.current == 0.0; }
    void restOnBypass() noexcept;

    // The last dry pair the oversampled stage took in, for processOutput() one sample at a
    // time.
    double lastDryLeft = 0.0;
    double lastDryRight = 0.0;

    bool hasStateBelow (double sidechainLimit, double shapeLimit, double levelLimitDb) const;

    template <bool flushSubnormals, typename Sample>
    void processSamplesFlushing (Sample* left, Sample* right, size_t numSamples, int numChannels);
    template <bool flushSubnormals, bool following, typename Sample>
    void runOversampled (Sample* left, Sample* right, size_t numSamples, int numChannels);
    // The output stage while bypass rests.
    void relaxOutput (size_t numSamples) noexcept;
};
