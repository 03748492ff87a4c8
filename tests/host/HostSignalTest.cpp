/*
 * Feeds a hosted instance a stereo 220 Hz sine through playSine, which records from which sample
 * the output stays finite and the peak over the last quarter of the run. The low-rate test loads
 * one instance per rate and oversampling factor and holds each settled peak within 2 dB of the 48
 * kHz peak at the same factor. The non-finite test spoils one input sample and wants finite output
 * within half a second and the sine back by the end. The hiPreserve test renders two instances,
 * one with the parameter toggled every two samples, and compares their energy over the last half
 * second.
 */
#include "HostFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The result of one playSine run; both fields cover every sample of every processed block,
// including the padding past the requested length.
struct Played
{
    // The first sample from which on every output sample is finite; -1 if the last is not.
    int64_t finiteFrom = 0;
    // Over the last quarter, once every glide has settled.
    float settledPeak = 0.0f;
};

// A sine at 220 Hz and 0.3 on both channels; `spoil` may change an input block first.
template <typename Spoil>
Played playSine (juce::AudioPluginInstance& plugin, double sampleRate, double seconds,
                 Spoil&& spoil)
{
    // Fixed block size, so the last block can run past the requested length and the run is rounded
    // up to whole blocks.
    constexpr int blockSize = 512;
    const auto length = static_cast<int64_t> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Played played;
    for (int64_t time = 0; time < length; time += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = static_cast<double> (time + i) / sampleRate;
            const auto x = static_cast<float> (
                0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        // Called after the sine is written, so the callback can overwrite any input sample; it
        // gets the absolute time of the block's first sample.
        spoil (buffer, time);
        plugin.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float y = buffer.getSample (c, i);
                // Each non-finite sample moves finiteFrom to the sample after it, so after the
                // loop it points just past the last non-finite sample on either channel.
                if (!std::isfinite (y))
                    played.finiteFrom = time + i + 1;
                else if (time + i > length * 3 / 4)
                    played.settledPeak = std::max (played.settledPeak, std::abs (y));
            }
    }
    // The length rounded up to whole blocks: 24000 samples become 47 blocks, 24064. If the very
    // last sample was non-finite, finiteFrom equals this and is turned into -1.
    const int64_t processed = (length + blockSize - 1) / blockSize * blockSize;
    if (played.finiteFrom == processed)
        played.finiteFrom = -1;
    return played;
}

Played playSine (juce::AudioPluginInstance& plugin, double sampleRate, double seconds)
{
    // The plain run, with a spoil callback that leaves every block untouched.
    return playSine (plugin, sampleRate, seconds, [] (juce::AudioBuffer<float>&, int64_t) {});
}
} // namespace

using HostSignal = HostFixture;
OXAL_INSTANTIATE_FOR_BOTH_FORMATS (HostSignal);

// The fixed filter corners (up to 20 kHz) lie above half of these rates.
TEST_P (HostSignal, LowHostRatesGiveFiniteSaneOutputAtEveryFactor)
{
    // Factors 0, 1 and 2 become the normalised oversampleId values 0, 0.5 and 1.
    for (int factor = 0; factor < 3; ++factor)
    {
        float reference = 0.0f;
        // 48 kHz comes first so the reference peak for this factor exists before any lower rate is
        // compared with it.
        for (const double rate : {48000.0, 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0})
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, factor " << factor);
            auto plugin = load (rate, 512);
            ASSERT_NE (plugin, nullptr);
            param (*plugin, "oversampleId")
                .setValueNotifyingHost (static_cast<float> (factor) * 0.5f);

            const auto played = playSine (*plugin, rate, 0.5);
            EXPECT_EQ (played.finiteFrom, 0);
            if (rate == 48000.0)
                reference = played.settledPeak;
            ASSERT_GT (reference, 0.1f);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (played.settledPeak / reference), 0.0f,
                         2.0f);
        }
    }
}

TEST_P (HostSignal, OneNonFiniteInputSampleLeavesTheOutputFiniteWithinHalfASecond)
{
    constexpr double rate = 48000.0;
    // Sample 9000 falls in the block starting at 8704 (17 × 512), at offset 296.
    constexpr int64_t hit = 9000;
    for (int factor = 0; factor < 3; ++factor)
        for (const float bad :
             {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::quiet_NaN()})
        {
            SCOPED_TRACE (testing::Message() << bad << " at factor " << factor);
            auto plugin = load (rate, 512);
            ASSERT_NE (plugin, nullptr);
            param (*plugin, "oversampleId")
                .setValueNotifyingHost (static_cast<float> (factor) * 0.5f);

            const auto played =
                playSine (*plugin, rate, 1.5,
                          [bad] (juce::AudioBuffer<float>& buffer, int64_t time)
                          {
                              // Only channel 0 gets the bad sample, in the one block that contains
                              // the hit.
                              if (time <= hit && hit < time + buffer.getNumSamples())
                                  buffer.setSample (0, static_cast<int> (hit - time), bad);
                          });
            EXPECT_GE (played.finiteFrom, 0);
            // The output must be finite again from sample 33000 on, 24000 samples after the hit;
            // the 1.5 s run has 72000 samples.
            EXPECT_LE (played.finiteFrom, hit + static_cast<int64_t> (0.5 * rate));
            // The music comes back, too.
            EXPECT_GT (played.settledPeak, 0.15f);
        }
}

// "hiPreserveId" switched end to end every other sample at 44.1 kHz used to leave the
// plug-in silent until the host prepared it again.
TEST_P (HostSignal, AudioRateHiPreserveLeavesTheSoundAsANewInstanceSoonAfter)
{
    constexpr double rate = 44100.0;
    // Each phase lasts 22050 samples, half a second at 44.1 kHz: abuse up to 22050, recovery up to
    // 44100, measurement up to 66150.
    constexpr int64_t abuseEnd = 22050;
    constexpr int64_t settled = abuseEnd + 22050;
    constexpr int64_t length = settled + 22050;

    const auto render = [this] (bool abuse)
    {
        auto plugin = load (rate, 512);
        std::vector<float> out;
        // An empty result fails the size checks after rendering, instead of being dereferenced
        // here.
        if (plugin == nullptr)
            return out;
        auto& hiPreserve = param (*plugin, "hiPreserveId");
        const float defaultValue = hiPreserve.getValue();
        juce::MidiBuffer midi;
        for (int64_t time = 0; time < length;)
        {
            // Two-sample blocks during the abuse phase, then blocks of 64 clipped to the samples
            // still left.
            const int n =
                time < abuseEnd ? 2 : static_cast<int> (std::min<int64_t> (64, length - time));
            // Time advances by two per block, so (time / 2) % 2 alternates each block: time 0 sets
            // 0, time 2 sets 1, time 4 sets 0. From abuseEnd on the default is set again.
            if (abuse)
                hiPreserve.setValueNotifyingHost (time >= abuseEnd      ? defaultValue
                                                  : (time / 2) % 2 == 0 ? 0.0f
                                                                        : 1.0f);
            juce::AudioBuffer<float> buffer (2, n);
            for (int i = 0; i < n; ++i)
            {
                const auto x = static_cast<float> (
                    0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 *
                                    static_cast<double> (time + i) / rate));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            plugin->processBlock (buffer, midi);
            // Only channel 0 is kept; both channels are fed the same sine.
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            time += n;
        }
        return out;
    };
    const auto abused = render (true);
    const auto fresh = render (false);
    ASSERT_EQ (abused.size(), static_cast<size_t> (length));
    ASSERT_EQ (fresh.size(), static_cast<size_t> (length));

    double abusedSum = 0.0, freshSum = 0.0;
    // Energy over the last 22050 samples, after the recovery phase.
    for (auto i = static_cast<size_t> (settled); i < static_cast<size_t> (length); ++i)
    {
        abusedSum += static_cast<double> (abused[i]) * static_cast<double> (abused[i]);
        freshSum += static_cast<double> (fresh[i]) * static_cast<double> (fresh[i]);
    }
    ASSERT_GT (freshSum, 0.0);
    // The energy ratio in decibels must be within 0.25 dB of a fresh instance; the 1e-30 keeps the
    // logarithm finite if the abused instance is silent.
    EXPECT_NEAR (10.0 * std::log10 (abusedSum / freshSum + 1e-30), 0.0, 0.25);
}
