#pragma once

// A second, deliberately plain implementation of the engine, kept apart from dsp/ so
// the two can be compared sample for sample. Every expression is written in the order
// it is meant to be evaluated; no caching, no shortcuts.
namespace refmodel
{
constexpr double onePercent = -4.605;
constexpr double timeConstant = -1.00239343;

double coefficientFor (double timeMs, double sampleRate, double logResidual);

struct Smoother
{
    Smoother (double timeMsIn, double startValue, double logResidualIn = onePercent);
    // Never configured: keeps its 500 ms on paper and a coefficient of 1.
    Smoother() = default;

    void setSampleRate (double rate);
    void updateCoefficient();
    double process (double target);

    double sampleRate = 44100.0;
    double timeMs = 500.0;
    double coefficient = 1.0;
    double current = 0.0;
    double previous = -1.0;
    double logResidual = onePercent;
    bool settled = false;
};

struct Follower
{
    Follower (double attack, double release, double logResidualIn, double initialState = 0.0);

    void setSampleRate (double rate);
    void updateAttack();
    void updateRelease();
    double process (double x);

    double sampleRate = 44100.0;
    double attackMs = 0.0;
    double releaseMs = 0.0;
    double attackCoefficient = 1.0;
    double releaseCoefficient = 1.0;
    double state = 0.0;
    double logResidual = onePercent;
};

struct PeakHold
{
    void setSampleRate (double rate) { periodSamples = rate; }
    void process (double amplitude);

    double periodSamples = 44100.0;
    int count = 0;
    double value = -96.0;
};

struct GrHold
{
    void setSampleRate (double rate) { periodSamples = rate; }
    void process (double gainReductionDb);

    double periodSamples = 44100.0;
    int count = 0;
    double value = 0.0;
};

struct Filter
{
    enum
    {
        lowShelf = 1,
        highShelf = 2,
        lowPass = 3,
        highPass = 4
    };

    Filter (int typeIn, double frequencyIn, double qIn, double gainDbIn);

    void design();
    void prepare (double rate);
    double process (int channel, double x);

    int type;
    double frequency;
    double q;
    double gainDb;
    double sampleRate = 44100.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1[2] = {0.0, 0.0};
    double x2[2] = {0.0, 0.0};
    double y1[2] = {0.0, 0.0};
    double y2[2] = {0.0, 0.0};
};

struct Compressor
{
    void prepare (double rate);
    void updateStyle();
    // Without the meter while bypass rests.
    void processSample (double& left, double& right, bool metering = true);

    double attackMs = 0.0;
    double releaseMs = 0.0;
    double amount = 0.0;
    double gainReductionMeterDb = 0.0;
    double ratio = 12.0;
    double harmonics = 0.0;
    double harmonicsCompensation = 0.0;
    double autoGain = 0.55;

    Follower grEnvelope{23.0, 80.0, timeConstant};
    Smoother amountSmoother{20.0, 0.0};
    Smoother ratioSmoother{20.0, 0.0};
    Follower grMeterEnvelope{0.0, 1000.0, timeConstant};
    Filter sidechainLowShelf{Filter::lowShelf, 250.0, 1.0, -6.0};
    Filter tiltLowShelf{Filter::lowShelf, 635.0, 1.0, -6.0};
    Filter tiltHighShelf{Filter::highShelf, 635.0, 1.0, -6.0};
    Filter loPreserveHighPass{Filter::highPass, 20.0, 0.5, 0.0};
    Filter hiPreserveLowPass{Filter::lowPass, 20000.0, 0.5, 0.0};
};

class ReferenceModel
{
public:
    void prepare (double rate);
    void prepareOutput (double rate);
    void process (double& left, double& right, int numChannels);
    void processOutput (double& left, double& right, int numChannels);

    // Controls. Filter settings take effect through setShapeDb / setTiltDb / setLoPreserveHz /
    // setHiPreserveHz, times through setAttackMs / setReleaseMs.
    void setShapeDb (double db);
    void setTiltDb (double tiltLowDb, double tiltHighDb);
    void setLoPreserveHz (double hz);
    void setHiPreserveHz (double hz);
    void setAttackMs (double ms);
    void setReleaseMs (double ms);

    bool solo = false;
    bool active = true;
    double mix = 0.5;
    double amount = 0.5;
    double punchAmount = 1.0;
    double wetGainTarget = 1.0;
    double outputGain = 1.0;
    bool mute = false;
    Compressor compressor;

    // Meters, converted the way the editor receives them.
    float getGainReduction() const;
    float getMix() const;
    float getLevel() const;
    float getAmount() const;
    float getMaxValue (int index) const;

private:
    Smoother mixSmoother{20.0, 0.0};
    Smoother activeSmoother{20.0, 0.0};
    Smoother outputActiveSmoother{20.0, 1.0};
    Smoother outputGainSmoother{20.0, 1.0};
    Filter shapeHighShelf{Filter::highShelf, 10000.0, 1.0, 3.0};
    Filter shapeLowShelf{Filter::lowShelf, 100.0, 1.0, 3.0};

    double levelDb = -48.0;
    Follower meterEnvelope{0.0, 6000.0, onePercent, -48.0};

    Follower limiterEnvelope{0.0, 100.0, onePercent};

    GrHold grHold;
    PeakHold outputPeakHold;

    Follower punchFast{0.0, 100.0, timeConstant};
    Follower punchSlow{10.0, 100.0, timeConstant};

    Smoother wetGainSmoother{20.0, 1.0};

    // The last dry pair the oversampled stage took in: the bypass fade's other side.
    double lastDryL = 0.0;
    double lastDryR = 0.0;

    bool bypassHasSettled() const;
    void startBypassedIfNew();
    // Each stage while bypass rests: the followers follow the input, the meters stand still.
    void follow (double left, double right, int numChannels);
    void relaxOutput();
};
} // namespace refmodel
