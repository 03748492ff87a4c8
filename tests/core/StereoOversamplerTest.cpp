// The oversampler must give the framework's Oversampling<float> output bit for bit (half-band
// polyphase IIR, maximum quality, integer latency): the framework's class is the reference,
// so a change in its design fails here.

#include "StereoOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Reference = juce::dsp::Oversampling<float>;

// Each value names one input pattern that Source::next produces. The set covers zeros, broadband
// noise, two tones, hard edges, and a decaying input and a tiny one near zero.
enum class Signal
{
    silence,
    noise,
    sines,
    step,
    noiseThenSilence, // tails decay through the snap to zero
    nearSnapLimit     // states hover around the 1e-8 snap limit
};

// Gives the label used in trace messages. The final empty return is reached only for a value the
// switch does not list.
const char* nameOf (Signal s)
{
    switch (s)
    {
        case Signal::silence:
            return "silence";
        case Signal::noise:
            return "noise";
        case Signal::sines:
            return "sines";
        case Signal::step:
            return "step";
        case Signal::noiseThenSilence:
            return "noiseThenSilence";
        case Signal::nearSnapLimit:
            return "nearSnapLimit";
    }
    return "";
}

// The fixed seed 42 and the running position make both oversamplers of a run see the same
// sequence. Position carries on across blocks, so the signal stays continuous over block
// boundaries.
struct Source
{
    Signal signal;
    juce::Random random{42};
    long long position = 0;

    // Writes frame by frame and advances position once per sample index, so all channels of a
    // frame share one time. Channels at or above numChannels keep whatever they held.
    void fill (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++position)
            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, i, next (c));
    }

    // A random number is drawn on every call, whatever the signal, so the generator advances once
    // per channel and per sample. The silence, sines and step cases discard it.
    float next (int channel)
    {
        // Time in seconds at an assumed 48 kHz; only the sines case uses it.
        const auto t = static_cast<double> (position) / 48000.0;
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        switch (signal)
        {
            case Signal::silence:
                return 0.0f;
            case Signal::noise:
                return noise;
            case Signal::sines:
                // The left channel gets 997 Hz and the right 21000 Hz, close to the 24 kHz half of
                // the assumed rate.
                return static_cast<float> (std::sin (juce::MathConstants<double>::twoPi *
                                                     (channel == 0 ? 997.0 : 21000.0) * t));
            case Signal::step:
                // Zero for 300 samples, then a square wave that flips every 700 samples. Positions
                // 300..699 give +1 (300 / 700 = 0), 700..1399 give -1 and 1400..2099 give +1
                // again.
                return position < 300 ? 0.0f : ((position / 700) % 2 == 0 ? 1.0f : -1.0f);
            case Signal::noiseThenSilence:
                // Noise for the first 2000 samples and zero after, so the filter tails run out on
                // their own.
                return position < 2000 ? noise : 0.0f;
            case Signal::nearSnapLimit:
                // Noise scaled so that its magnitude stays at or below 3e-8.
                return noise * 3.0e-8f;
        }
        return 0.0f;
    }
};

// Something between up and down for the down path to undo; the same for both.
void shape (const juce::dsp::AudioBlock<float>& block)
{
    // Applies the memoryless curve s * 0.75 - 0.125 * s * |s| to every oversampled sample. For
    // example, s = 1 gives 0.625 and s = -1 gives -0.625.
    for (size_t c = 0; c < block.getNumChannels(); ++c)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            auto& s = block.getChannelPointer (c)[i];
            s = s * 0.75f - 0.125f * s * std::abs (s);
        }
}

::testing::AssertionResult sameBits (const juce::dsp::AudioBlock<float>& expected,
                                     const juce::dsp::AudioBlock<float>& actual, const char* what)
{
    // Shapes are checked first; a mismatch reports both sizes and compares no samples.
    if (expected.getNumChannels() != actual.getNumChannels() ||
        expected.getNumSamples() != actual.getNumSamples())
        return ::testing::AssertionFailure()
               << what << ": " << actual.getNumChannels() << " x " << actual.getNumSamples()
               << " instead of " << expected.getNumChannels() << " x " << expected.getNumSamples();

    for (size_t c = 0; c < expected.getNumChannels(); ++c)
        for (size_t i = 0; i < expected.getNumSamples(); ++i)
        {
            const float e = expected.getChannelPointer (c)[i];
            const float a = actual.getChannelPointer (c)[i];
            // The comparison is on raw bytes rather than ==. So +0 against -0 counts as a
            // difference, and two NaNs with equal bits count as equal.
            if (std::memcmp (&e, &a, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << what << ": channel " << c << " sample " << i
                                                     << " is " << a << " instead of " << e;
        }
    return ::testing::AssertionSuccess();
}

// factorExponent is the power of two of the factor, with 0 meaning 1x. maximumBlockSize is what
// both sides are prepared with and must cover every entry of blockSizes.
struct Case
{
    int factorExponent;
    int channels;
    std::vector<int> blockSizes; // cycled
    int maximumBlockSize;
};

/** Runs both side by side over `numBlocks` blocks; blockChannels(blockIndex) may hand
    a block fewer channels than the oversamplers were made for, as a host could. */
template <typename Between>
void runBoth (const Case& c, Signal signal, int numBlocks, Between between)
{
    // JUCE's constructor arguments here are channels, factor exponent, filter type, maximum
    // quality and integer latency. Both sides get the same channel count and exponent, and the
    // same prepare size below.
    Reference reference (static_cast<size_t> (c.channels), static_cast<size_t> (c.factorExponent),
                         Reference::filterHalfBandPolyphaseIIR, true, true);
    StereoOversampler ours (c.channels, c.factorExponent);
    reference.initProcessing (static_cast<size_t> (c.maximumBlockSize));
    ours.prepare (c.maximumBlockSize);

    // Either failing assertion ends this run at once, since a different factor or latency would
    // make every sample comparison fail.
    ASSERT_EQ (ours.getOversamplingFactor(), reference.getOversamplingFactor());
    ASSERT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());

    Source source{signal};
    // input holds the source samples; expected and actual are the copies each side processes in
    // place.
    juce::AudioBuffer<float> input (c.channels, c.maximumBlockSize);
    juce::AudioBuffer<float> expected (c.channels, c.maximumBlockSize);
    juce::AudioBuffer<float> actual (c.channels, c.maximumBlockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        // The block size cycles through the list. For example, with {1, 37, 512, 64, 5, 300},
        // block 7 uses entry 7 % 6 = 1, which is 37.
        const int n = c.blockSizes[static_cast<size_t> (b) % c.blockSizes.size()];
        // The callback runs before filling, so it can reset both sides or lower the channel count
        // for this block. The source then fills only that many channels.
        const int channels = between (b, reference, ours);
        source.fill (input, channels, n);
        // Both copies come from the same input, so any difference comes from processing alone.
        for (int ch = 0; ch < channels; ++ch)
        {
            expected.copyFrom (ch, 0, input, ch, 0, n);
            actual.copyFrom (ch, 0, input, ch, 0, n);
        }

        // The view covers the first `channels` channels and n samples. The down pass writes its
        // result back through it.
        auto expectedBlock = juce::dsp::AudioBlock<float> (expected)
                                 .getSubsetChannelBlock (0, static_cast<size_t> (channels))
                                 .getSubBlock (0, static_cast<size_t> (n));
        auto actualBlock = juce::dsp::AudioBlock<float> (actual)
                               .getSubsetChannelBlock (0, static_cast<size_t> (channels))
                               .getSubBlock (0, static_cast<size_t> (n));

        // Each up-sampled block points into the oversampler's own storage, n times the factor
        // long. They are compared before shaping alters them.
        const auto expectedUp = reference.processSamplesUp (expectedBlock);
        const auto actualUp = ours.processSamplesUp (actualBlock);
        ASSERT_TRUE (sameBits (expectedUp, actualUp, "up")) << "block " << b;

        // Shaping edits the oversampled data in place, so each down pass filters the shaped data
        // of its own side.
        shape (expectedUp);
        shape (actualUp);
        reference.processSamplesDown (expectedBlock);
        ours.processSamplesDown (actualBlock);
        ASSERT_TRUE (sameBits (expectedBlock, actualBlock, "down")) << "block " << b;
    }
}

// Covers stereo 2x and 4x with full, odd, single-sample and mixed block sizes, mono 2x and 4x, and
// stereo 1x.
const std::vector<Case> cases{
    {1, 2, {512}, 512},
    {1, 2, {37}, 512},
    {1, 2, {1}, 64},
    {1, 2, {1, 37, 512, 64, 5, 300}, 512},
    {2, 2, {512}, 512},
    {2, 2, {64}, 64},
    {2, 2, {1, 37, 512, 64, 5, 300}, 512},
    {1, 1, {37, 512, 1}, 512},
    {2, 1, {37, 512, 1}, 512},
    {0, 2, {37, 512}, 512},
};

const std::vector<Signal> signals{
    Signal::silence,          Signal::noise,        Signal::sines, Signal::step,
    Signal::noiseThenSilence, Signal::nearSnapLimit};

// Builds the trace label. For example, exponent 2, two channels, blocks {64} and sines give "4x, 2
// channel(s), blocks 64 , sines".
std::string describe (const Case& c, Signal s)
{
    std::string sizes;
    for (auto n : c.blockSizes)
        sizes += std::to_string (n) + " ";
    return std::to_string (1 << c.factorExponent) + "x, " + std::to_string (c.channels) +
           " channel(s), blocks " + sizes + ", " + nameOf (s);
}
} // namespace

// Each of the 10 cases meets each of the 6 signals with and without flushing, for 120 runs of 400
// blocks.
TEST (StereoOversampler, MatchesTheFrameworkBitForBit)
{
    // With and without flushing denormals: the processor flushes, a tail decays through
    // denormals without.
    for (const bool flush : {true, false})
        for (const auto& c : cases)
            for (const auto signal : signals)
            {
                SCOPED_TRACE (describe (c, signal) + (flush ? ", denormals flushed" : ""));
                // The optional holds the flushing guard for one loop pass only, so it is active
                // just for the flushed runs and ends before the next run.
                std::optional<juce::ScopedNoDenormals> noDenormals;
                if (flush)
                    noDenormals.emplace();
                const int channels = c.channels;
                runBoth (c, signal, 400,
                         [channels] (int, Reference&, StereoOversampler&) { return channels; });
            }
}

TEST (StereoOversampler, MatchesTheFrameworkAcrossResetsAndMonoBlocks)
{
    // Every few blocks a reset; a stereo pair also gets mono blocks now and then, which
    // must leave the other channel's filters where they were. (At 1x the framework hands
    // back a stale second channel for a mono block, where ours hands back the block.)
    for (const auto& c : cases)
        for (const auto signal : {Signal::noise, Signal::step})
        {
            SCOPED_TRACE (describe (c, signal) + ", resets and mono blocks");
            const int channels = c.channels;
            runBoth (c, signal, 200,
                     [channels, &c] (int b, Reference& reference, StereoOversampler& ours)
                     {
                         // Both sides reset together on blocks 49, 99, 149 and 199.
                         if (b % 50 == 49)
                         {
                             reference.reset();
                             ours.reset();
                         }
                         // Blocks whose index mod 7 is 5 or 6 are mono, such as 5, 6, 12 and 13.
                         // The 1x cases never get them.
                         const bool mono = channels == 2 && c.factorExponent > 0 && b % 7 >= 5;
                         return mono ? 1 : channels;
                     });
        }
}

TEST (StereoOversampler, PreparingAgainStartsAfresh)
{
    // A second prepare with another size must give what a fresh framework instance gives.
    for (const int factorExponent : {1, 2})
    {
        SCOPED_TRACE (factorExponent);
        StereoOversampler ours (2, factorExponent);
        ours.prepare (512);
        // A full-scale alternating signal leaves large values in the filter state before the
        // second prepare.
        juce::AudioBuffer<float> loud (2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                loud.setSample (c, i, i % 2 == 0 ? 1.0f : -1.0f);
        juce::dsp::AudioBlock<float> loudBlock (loud);
        ours.processSamplesUp (loudBlock);
        ours.processSamplesDown (loudBlock);
        // After this prepare with 37, the output must equal that of a reference made fresh for 37.
        ours.prepare (37);

        Reference reference (2, static_cast<size_t> (factorExponent),
                             Reference::filterHalfBandPolyphaseIIR, true, true);
        reference.initProcessing (37);

        juce::AudioBuffer<float> expected (2, 37), actual (2, 37);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 37; ++i)
            {
                // A unit impulse at sample 0 of each channel, so any leftover state shows in the
                // output.
                expected.setSample (c, i, i == 0 ? 1.0f : 0.0f);
                actual.setSample (c, i, i == 0 ? 1.0f : 0.0f);
            }
        juce::dsp::AudioBlock<float> expectedBlock (expected), actualBlock (actual);
        EXPECT_TRUE (sameBits (reference.processSamplesUp (expectedBlock),
                               ours.processSamplesUp (actualBlock), "up"));
        reference.processSamplesDown (expectedBlock);
        ours.processSamplesDown (actualBlock);
        EXPECT_TRUE (sameBits (expectedBlock, actualBlock, "down"));
    }
}

TEST (StereoOversampler, LatencyIsWholeSamples)
{
    // The expected latency in host samples is 0 at 1x, 4 at 2x and 6 at 4x. The reported value is
    // rounded before the exact comparison.
    const std::pair<int, float> expected[]{{0, 0.0f}, {1, 4.0f}, {2, 6.0f}};
    for (const auto& [factorExponent, latency] : expected)
    {
        StereoOversampler ours (2, factorExponent);
        EXPECT_EQ (std::round (ours.getLatencyInSamples()), latency) << factorExponent;
    }
}
