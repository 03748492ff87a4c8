// A new instance as a host sees it that creates one and renders at once: an offline export
// of a saved session, a batch renderer, a plug-in inserted while playing.

#include "DrumHits.h"
#include "HostFixture.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
// -0.1 dBFS, and the float rounding of the last steps.
const float ceiling = std::pow (10.0f, -0.1f / 20.0f) * (1.0f + 1.0e-6f);

enum class Signal
{
    drums,
    sine
};

/** Full scale from sample 0: every quarter second a drum-like hit (a decaying low tone
    that starts at its peak, with noise on every other hit), or a 1 kHz sine. */
class Input
{
public:
    explicit Input (Signal s)
        : signal (s)
    {
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        if (signal == Signal::drums)
        {
            fillDrumHits (buffer, n, 11025, rate, random);
            n += buffer.getNumSamples();
            return;
        }
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        {
            const double t = static_cast<double> (n) / rate;
            const auto x =
                static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, x);
        }
    }

private:
    Signal signal;
    int64_t n = 0;
    juce::Random random{7};
};

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> normalised;
    // Output gain in dB that the peaks may add to the ceiling.
    float outputDb = 0.0f;
    // Block size 1 with the shape moved every sample.
    bool moveShape = false;
};

const std::vector<std::pair<const char*, float>> heavy{
    {"minMaxId", 1.0f},   {"dryWetId", 1.0f}, {"harmonicId", 1.0f}, {"transientBoostId", 1.0f},
    {"autogainId", 1.0f}, {"curveId", 1.0f},  {"tiltId", 1.0f},     {"ratioId", 0.0f},
    {"attackId", 0.0f},   {"releaseId", 0.0f}};

const Setting settings[] = {
    {"amount 100 %", {{"minMaxId", 1.0f}}},
    {"amount and autogain 100 %", {{"minMaxId", 1.0f}, {"autogainId", 1.0f}}},
    {"amount 100 %, output +16 dB", {{"minMaxId", 1.0f}, {"outputId", 1.0f}}, 16.0f},
    {"heavy", heavy},
    {"heavy, shape moved every sample", heavy, 0.0f, true},
};
} // namespace

using FreshInstance = HostFixture;
OXAL_INSTANTIATE_FOR_BOTH_FORMATS (FreshInstance);

// The output limiter holds its ceiling from the first sample on; only the output gain,
// which follows it, may lift the peaks.
TEST_P (FreshInstance, PeaksStayAtTheCeilingFromTheFirstSample)
{
    for (const auto& setting : settings)
        for (const Signal signal : {Signal::drums, Signal::sine})
            for (int factor = 0; factor < 3; ++factor)
            {
                SCOPED_TRACE (testing::Message() << setting.name << ", "
                                                 << (signal == Signal::drums ? "drums" : "sine")
                                                 << ", factor " << factor);
                const int blockSize = setting.moveShape ? 1 : 512;
                auto plugin = load (rate, blockSize);
                ASSERT_NE (plugin, nullptr);
                for (const auto& [id, value] : setting.normalised)
                    param (*plugin, id).setValueNotifyingHost (value);
                param (*plugin, "oversampleId")
                    .setValueNotifyingHost (0.5f * static_cast<float> (factor));
                auto& shape = param (*plugin, "curveId");

                Input input (signal);
                juce::Random moves (11);
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                float peak = 0.0f;
                int peakAt = 0;
                // A little past the second over which the peaks used to come.
                const int length = static_cast<int> (1.2 * rate);
                for (int done = 0; done < length; done += blockSize)
                {
                    if (setting.moveShape)
                        shape.setValueNotifyingHost (moves.nextFloat());
                    input.fill (buffer);
                    plugin->processBlock (buffer, midi);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            if (std::abs (buffer.getSample (c, i)) > peak)
                            {
                                peak = std::abs (buffer.getSample (c, i));
                                peakAt = done + i;
                            }
                }
                const float bound = ceiling * std::pow (10.0f, setting.outputDb / 20.0f);
                EXPECT_LE (peak, bound)
                    << juce::Decibels::gainToDecibels (peak) << " dBFS at sample " << peakAt;
                EXPECT_GT (peak, 0.5f * bound);
            }
}

// A host reads the latency when it activates the plug-in: from prepare on it is the one of
// the factor held then, whether set as a value or restored with a state, and the first
// block leaves it.
TEST_P (FreshInstance, LatencyIsFinalRightAfterPrepare)
{
    juce::MemoryBlock state4x;
    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        source->releaseResources();
        param (*source, "oversampleId").setValueNotifyingHost (1.0f);
        // A VST3 host hands values to an inactive plug-in through its controller, from the
        // message thread.
        pumpMessages (100);
        source->getStateInformation (state4x);
    }

    struct Case
    {
        const char* name;
        float normalised; // -1: the restored 4x state
        int latency;
    };
    for (const Case& c : {Case{"1x", 0.0f, 0}, Case{"2x", 0.5f, 4}, Case{"4x", 1.0f, 6},
                          Case{"restored 4x state", -1.0f, 6}})
    {
        SCOPED_TRACE (c.name);
        auto plugin = load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->releaseResources();
        if (c.normalised < 0.0f)
            plugin->setStateInformation (state4x.getData(), static_cast<int> (state4x.getSize()));
        else
            param (*plugin, "oversampleId").setValueNotifyingHost (c.normalised);
        pumpMessages (100);
        plugin->prepareToPlay (rate, 512);
        // The framework's VST3 host asks before it activates the plug-in, which prepares
        // it; the plug-in's answer from the activation comes as a message.
        pumpMessages (100);
        EXPECT_EQ (plugin->getLatencySamples(), c.latency);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        pumpMessages (100);
        EXPECT_EQ (plugin->getLatencySamples(), c.latency);
    }
}
