#include "ProcessorFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
// Called before each abused block with the block's first sample time and its input.
using Abuse =
    std::function<void (int64_t, TemplateEffectAudioProcessor&, juce::AudioBuffer<float>&)>;

struct Abused
{
    const char* name;
    double rate;
    float factor;
    int block;
    double seconds;
    Abuse abuse;
    // Of the -6 dBFS sine played through.
    double hz = 1000.0;
};

// A -6 dBFS sine through a new processor: `abuse` runs before each block of
// `abuseBlock` samples for the first abuseSamples, then every parameter but the factor goes
// back to its default and blocks of 64 follow. Returns the left output.
std::vector<float> renderAbused (double rate, float factor, int abuseBlock, int64_t abuseSamples,
                                 int64_t totalSamples, const Abuse& abuse, double hz = 1000.0)
{
    auto p = std::make_unique<TemplateEffectAudioProcessor>();
    p->enableAllBuses();
    p->setRateAndBufferSizeDetails (rate, 512);
    p->prepareToPlay (rate, 512);
    setParameterValue (*p, "oversampleId", factor);

    std::vector<float> out;
    juce::MidiBuffer midi;
    bool restored = false;
    for (int64_t time = 0; time < totalSamples;)
    {
        const bool abusing = time < abuseSamples;
        const int n = abusing ? abuseBlock : 64;
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i)
        {
            const auto x =
                static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz *
                                                    static_cast<double> (time + i) / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        if (abusing)
        {
            abuse (time, *p, buffer);
        }
        else if (!restored)
        {
            for (auto* parameter : p->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    if (ranged->paramID != "oversampleId")
                        ranged->setValueNotifyingHost (ranged->getDefaultValue());
            restored = true;
        }
        p->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        time += n;
    }
    return out;
}

double levelDb (const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    return 10.0 * std::log10 (sum / static_cast<double> (to - from) + 1e-30);
}

// "hiPreserveId" at its two ends in turn, `period` samples each.
Abuse hiPreserveToggled (int period)
{
    return [period] (int64_t time, TemplateEffectAudioProcessor& p, juce::AudioBuffer<float>&)
    { setParameterValue (p, "hiPreserveId", (time / period) % 2 == 0 ? 635.0f : 20000.0f); };
}

Abuse shapeAtRandom()
{
    auto random = std::make_shared<std::mt19937> (27);
    return [random] (int64_t, TemplateEffectAudioProcessor& p, juce::AudioBuffer<float>&)
    {
        setParameterValue (p, "curveId",
                           std::uniform_real_distribution<float> (0.0f, 100.0f) (*random));
    };
}

// A sample near the largest float on each channel every 4096 samples.
Abuse hugeSamples (float magnitude)
{
    return [magnitude] (int64_t time, TemplateEffectAudioProcessor&, juce::AudioBuffer<float>& b)
    {
        if (time % 4096 == 0)
        {
            b.setSample (0, 3, magnitude);
            b.setSample (1, 5, -magnitude);
        }
    };
}
} // namespace

// Filters retuned at audio rate and inputs near the largest float used to leave the engine
// or the oversampler silent or uncompressed (+9.4 dB) until the host prepared it again.
TEST (EngineRecovery, AfterAbuseTheOutputSoonMatchesANewInstance)
{
    const Abused cases[] = {
        {"hi preserve every sample", 44100.0, 0.0f, 1, 0.5, hiPreserveToggled (1)},
        {"hi preserve every 2", 44100.0, 0.0f, 2, 0.5, hiPreserveToggled (2)},
        {"hi preserve every 4", 44100.0, 0.0f, 4, 0.5, hiPreserveToggled (4)},
        {"hi preserve every 8", 44100.0, 0.0f, 8, 0.5, hiPreserveToggled (8)},
        // With the side chain's filters broken the detector used to hear nothing at all.
        {"hi preserve every sample, 10 kHz", 44100.0, 0.0f, 1, 0.5, hiPreserveToggled (1), 10000.0},
        {"shape every sample", 44100.0, 0.0f, 1, 2.3, shapeAtRandom()},
        {"shape every sample, 768 kHz", 768000.0, 0.0f, 1, 0.1, shapeAtRandom()},
        {"3e38 at 2x", 44100.0, 1.0f, 64, 0.5, hugeSamples (3e38f)},
        {"3e38 at 4x", 44100.0, 2.0f, 64, 0.5, hugeSamples (3e38f)},
    };
    const Abuse none = [] (int64_t, TemplateEffectAudioProcessor&, juce::AudioBuffer<float>&) {};

    for (const Abused& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto abuseSamples = static_cast<int64_t> (c.seconds * c.rate) / c.block * c.block;
        const auto settled =
            static_cast<size_t> (abuseSamples) + static_cast<size_t> (0.5 * c.rate);
        const auto total = static_cast<int64_t> (settled) + static_cast<int64_t> (0.5 * c.rate);

        const auto abused =
            renderAbused (c.rate, c.factor, c.block, abuseSamples, total, c.abuse, c.hz);
        const auto fresh = renderAbused (c.rate, c.factor, 64, 0, total, none, c.hz);
        for (const float y : abused)
            ASSERT_TRUE (std::isfinite (y));

        // From half a second after the abuse on, in 100 ms windows.
        const auto window = static_cast<size_t> (0.1 * c.rate);
        double worstDb = 0.0;
        for (size_t from = settled; from + window <= fresh.size(); from += window)
        {
            const double differenceDb =
                levelDb (abused, from, from + window) - levelDb (fresh, from, from + window);
            if (std::abs (differenceDb) > std::abs (worstDb))
                worstDb = differenceDb;
        }
        EXPECT_LT (std::abs (worstDb), 0.25) << worstDb << " dB from a new instance";
    }
}

// An input sample is kept within the engine's limit, so one near the largest float leaves
// the oversampler's filters as one at the limit does, instead of overflowing them.
TEST (EngineRecovery, AnInputBeyondTheLimitActsAsOneAtTheLimit)
{
    const auto limit = static_cast<float> (VexorEffect::inputLimit);
    for (const float factor : {0.0f, 1.0f, 2.0f})
    {
        SCOPED_TRACE (testing::Message() << "factor " << factor);
        const auto huge = renderAbused (44100.0, factor, 64, 8192, 16384, hugeSamples (3e38f));
        const auto atLimit = renderAbused (44100.0, factor, 64, 8192, 16384, hugeSamples (limit));
        ASSERT_EQ (huge, atLimit);
    }
}

// A state out of range starts the engine afresh at the end of the block, as a new instance
// starts: from the dry signal. The output gain's glide carries on, so a muted output stays
// muted where a new instance would open it for 20 ms.
using EngineRestart = ProcessorFixture;

TEST_F (EngineRestart, AnEngineStartedAfreshMidStreamSoundsAsANewInstanceStarting)
{
    struct Case
    {
        const char* name;
        float outputDb;
        float factor;
    };
    const Case cases[] = {{"defaults", 0.0f, 0.0f}, {"4x", 0.0f, 2.0f}, {"muted", -32.0f, 0.0f}};
    constexpr int restartBlock = 60;

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto makeProcessor = [&c]
        {
            auto p = std::make_unique<TemplateEffectAudioProcessor>();
            p->enableAllBuses();
            p->setRateAndBufferSizeDetails (48000.0, 256);
            p->prepareToPlay (48000.0, 256);
            setParameterValue (*p, "oversampleId", c.factor);
            setParameterValue (*p, "outputId", c.outputDb);
            return p;
        };
        processor = makeProcessor();
        std::unique_ptr<TemplateEffectAudioProcessor> started;

        juce::AudioBuffer<float> buffer (2, 256), startedBuffer (2, 256);
        juce::MidiBuffer midi;
        float peakAfter = 0.0f;
        float startedPeak = 0.0f;
        for (int block = 0; block < 100; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto x = static_cast<float> (
                    0.5 * std::sin (0.05 * static_cast<double> (block * 256 + i)));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            startedBuffer.makeCopyOf (buffer);

            // A reduction far beyond any input's, which would take minutes to release.
            if (block == restartBlock)
                processor->effect.compressor.grEnvelope.state = 1e7;
            processor->processBlock (buffer, midi);
            ASSERT_LT (processor->effect.compressor.grEnvelope.state, 100.0) << block;
            if (block == restartBlock)
                started = makeProcessor();
            if (block <= restartBlock)
                continue;

            started->processBlock (startedBuffer, midi);
            peakAfter = std::max (peakAfter, buffer.getMagnitude (0, 256));
            startedPeak = std::max (startedPeak, startedBuffer.getMagnitude (0, 256));
            // At 1x nothing else is kept: exactly a new instance.
            if (c.factor == 0.0f && c.outputDb > -32.0f)
            {
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (0, i), startedBuffer.getSample (0, i)) << block;
            }
        }
        if (c.outputDb <= -32.0f)
            EXPECT_LT (peakAfter, 1e-6f);
        else
            EXPECT_LE (peakAfter, startedPeak * 1.02f);
    }
}
