#include "HostFixture.h"

#include <cmath>

namespace
{
int countThreads()
{
    // The one place these tests look at the operating system directly.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

struct Outcome
{
    bool finite = true;
    float peak = 0.0f;
};

Outcome stress (juce::AudioPluginInstance& plugin, int blockSize, int numBlocks,
                juce::Random& random, int oversampling)
{
    Outcome outcome;
    juce::MidiBuffer midi;
    auto& parameters = plugin.getParameters();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // "host_bypass", the host's own bypass switch, is left to the host. The bypass fades
    // blend in the signal from before the limiter, which the bound below does not cover.
    const auto* bypass = parameters[0];
    const auto* hostBypass = parameters[1];

    for (int block = 0; block < numBlocks; ++block)
    {
        for (auto* p : parameters)
            if (random.nextInt (4) == 0 && p != hostBypass && p != bypass)
                p->setValueNotifyingHost (random.nextFloat());
        parameters[4]->setValueNotifyingHost (static_cast<float> (oversampling) * 0.5f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (
                    c, i, (random.nextFloat() * 2.0f - 1.0f) * (block % 3 == 0 ? 1.0f : 0.2f));

        plugin.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = buffer.getSample (c, i);
                outcome.finite = outcome.finite && std::isfinite (x);
                outcome.peak = std::max (outcome.peak, std::abs (x));
            }
    }
    return outcome;
}
} // namespace

using HostRobustness = HostFixture;
OXAL_INSTANTIATE_FOR_BOTH_FORMATS (HostRobustness);

TEST_P (HostRobustness, EveryRateBlockSizeAndFactorStaysFiniteAndBounded)
{
    juce::Random random (1234);

    for (double sampleRate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (int blockSize : {1, 7, 512, 4096})
        {
            auto plugin = load (sampleRate, blockSize);
            ASSERT_NE (plugin, nullptr);
            const int numBlocks = juce::jmax (2, static_cast<int> (0.1 * sampleRate) / blockSize);

            for (int oversampling = 0; oversampling < 3; ++oversampling)
            {
                const auto outcome = stress (*plugin, blockSize, numBlocks, random, oversampling);
                EXPECT_TRUE (outcome.finite)
                    << sampleRate << " Hz, block " << blockSize << ", factor " << oversampling;
                // Limited to -0.1 dBFS before at most +16 dB of output gain.
                EXPECT_LT (outcome.peak, 8.0f)
                    << sampleRate << " Hz, block " << blockSize << ", factor " << oversampling;
            }
        }
}

// Blocks larger than announced break the VST3 contract before they reach the plug-in
// (the format layer's own buffers are sized by the announcement); a VST2 host hands them
// through, which the VST2 tests cover.
TEST_P (HostRobustness, RepreparingMidStreamDoesNotCrash)
{
    auto plugin = load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    juce::Random random (99);

    stress (*plugin, 256, 10, random, 2);
    plugin->prepareToPlay (96000.0, 128);
    stress (*plugin, 128, 10, random, 1);
    plugin->releaseResources();
    plugin->prepareToPlay (44100.0, 1024);
    const auto outcome = stress (*plugin, 1000, 5, random, 2);
    EXPECT_TRUE (outcome.finite);
    plugin->releaseResources();
}

TEST_P (HostRobustness, InstancesComeAndGoWithoutLeavingThreads)
{
    load().reset();
    pumpMessages (200);
    const int before = countThreads();

    for (int i = 0; i < 15; ++i)
    {
        auto a = load();
        auto b = load (44100.0, 64, 1);
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        juce::Random random (i);
        stress (*a, 512, 2, random, i % 3);
        a.reset();
        b.reset();
    }

    // Threads end as their owners go; give a slow machine a moment to catch up.
    for (int wait = 0; wait < 30 && countThreads() != before; ++wait)
        pumpMessages (100);
    EXPECT_EQ (countThreads(), before);
}
