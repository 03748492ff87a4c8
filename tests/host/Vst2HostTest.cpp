// What a VST2 host can do to the plug-in that a VST3 host cannot.

#include "HostFixture.h"
#include "Vst2Effect.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

using namespace ParameterCases;

namespace
{
// hostTable lists the parameters in host order, so its length is the host's parameter count.
constexpr int numParameters = static_cast<int> (std::size (hostTable));

// Reads every parameter in host order, so two effects or two moments can be compared with a single
// equality check.
std::vector<float> values (const Vst2Effect& effect)
{
    std::vector<float> result;
    for (int i = 0; i < numParameters; ++i)
        result.push_back (effect.getParameter (i));
    return result;
}

/** Processes a few blocks of noise; returns whether every output sample was finite. */
bool processesFinite (juce::AudioPluginInstance& plugin, int blockSize)
{
    // A fixed seed gives the same noise on every run.
    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            finite = finite && std::isfinite (buffer.getMagnitude (c, 0, blockSize));
    }
    return finite;
}
} // namespace

// Runs only for the VST2 format, because the tests reach through Vst2Effect.
struct Vst2Host : HostFixture
{
};
INSTANTIATE_TEST_SUITE_P (Formats, Vst2Host, ::testing::Values (PluginFormat::vst2),
                          formatTestName);

TEST_P (Vst2Host, ChunkSavedByOneInstanceRestoresIntoAnother)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    Vst2Effect a (*source);
    // The chunk path is tested only if the plug-in tells hosts that it saves state as one chunk.
    ASSERT_TRUE (a.usesChunks());
    const std::pair<const char*, float> settings[] = {
        {"minMaxId", 0.8f}, {"ratioId", 0.25f}, {"oversampleId", 1.0f},
        {"tiltId", 0.9f},   {"outputId", 0.3f}, {"soloID", 1.0f},
    };
    for (const auto& [id, v] : settings)
        a.setParameter (hostIndex (id), v);
    // Processing before saving checks that the new settings also reach audio, not just the
    // parameter values.
    ASSERT_TRUE (processesFinite (*source, 512));

    const auto chunk = a.getChunk();
    ASSERT_GT (chunk.getSize(), 0u);

    auto target = load();
    ASSERT_NE (target, nullptr);
    Vst2Effect b (*target);
    // The chunk goes into a second, fresh instance, so the restored values cannot come from state
    // left over in the first one.
    b.setChunk (chunk.getData(), static_cast<juce::int64> (chunk.getSize()));
    const auto restored = values (b);
    const auto saved = values (a);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_NEAR (restored[static_cast<size_t> (i)], saved[static_cast<size_t> (i)], 1.0e-6f)
            << hostTable[i].id;

    // Chunks that are missing, empty or not a state of this plug-in change nothing.
    juce::MemoryBlock garbage;
    juce::Random random (5);
    for (int i = 0; i < 300; ++i)
        garbage.append ("\xff\x00\x13VC2!<x>", static_cast<size_t> (random.nextInt (9) + 1));
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = static_cast<char> (random.nextInt (256));

    struct BadChunk
    {
        const char* what;
        const void* data;
        juce::int64 size;
    };
    // Every bad chunk is given to b after a good restore, so the expected values afterwards are
    // always the restored set.
    const BadChunk badChunks[] = {
        {"null", nullptr, 0},
        {"null with a size", nullptr, 4096},
        {"empty", chunk.getData(), 0},
        {"negative size", chunk.getData(), -1},
        {"first half of a real chunk", chunk.getData(),
         static_cast<juce::int64> (chunk.getSize() / 2)},
        {"garbage", garbage.getData(), static_cast<juce::int64> (garbage.getSize())},
        {"noise", noise.getData(), static_cast<juce::int64> (noise.getSize())},
    };
    for (const auto& bad : badChunks)
    {
        b.setChunk (bad.data, bad.size);
        EXPECT_EQ (values (b), restored) << bad.what;
        // The plug-in must also keep processing finite audio after each rejected chunk.
        EXPECT_TRUE (processesFinite (*target, 256)) << bad.what;
    }
}

TEST_P (Vst2Host, ParameterIndicesOutsideTheListChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    Vst2Effect effect (*plugin);
    effect.setParameter (hostIndex ("minMaxId"), 0.3f);
    const auto before = values (effect);

    // Covers indices just outside the list on both sides and the int extremes, where index
    // arithmetic could overflow.
    for (int index : {-1, -numParameters, numParameters, 1000, INT_MIN, INT_MAX})
    {
        effect.setParameter (index, 0.77f);
        EXPECT_FALSE (effect.setParameterFromText (index, "50%")) << index;
        // Reading a parameter that does not exist must give 0.
        EXPECT_EQ (effect.getParameter (index), 0.0f) << index;
        EXPECT_EQ (effect.parameterName (index), "") << index;
        EXPECT_EQ (effect.parameterDisplay (index), "") << index;
        EXPECT_EQ (effect.parameterLabel (index), "") << index;
        EXPECT_FALSE (effect.canBeAutomated (index)) << index;
    }

    // After all the out-of-range calls, the parameters inside the list must be unchanged.
    EXPECT_EQ (values (effect), before);
    EXPECT_TRUE (processesFinite (*plugin, 512));

    // A text that is not there is read as an empty one.
    effect.setParameterFromText (hostIndex ("minMaxId"), nullptr);
    EXPECT_TRUE (processesFinite (*plugin, 512));
}

TEST_P (Vst2Host, ParametersSetFromAnotherThreadWhileProcessing)
{
    auto plugin = load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    Vst2Effect effect (*plugin);

    // The other threads keep going until this many blocks have been processed meanwhile.
    constexpr int overlappingBlocks = 200;
    // Only the audio thread increments blocks; the other two threads run until it reaches
    // overlappingBlocks.
    std::atomic<int> blocks{0};
    std::atomic<bool> audioRunning{true};
    std::atomic<bool> finite{true};
    std::thread audio (
        [&]
        {
            juce::Random random (11);
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (audioRunning)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
                plugin->processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    finite = finite && std::isfinite (buffer.getMagnitude (c, 0, 256));
                ++blocks;
            }
        });

    // Automation from one thread and a host saving its project from another.
    std::thread automation (
        [&]
        {
            juce::Random random (12);
            // Sets random parameters to random values for as long as audio runs, so automation
            // overlaps the processing.
            for (int i = 0; blocks < overlappingBlocks; ++i)
            {
                effect.setParameter (random.nextInt (numParameters), random.nextFloat());
                // Yields every 100 calls so the audio and saving threads get time.
                if (i % 100 == 0)
                    std::this_thread::yield();
            }
            // Ends by setting every parameter to its default, which the final check expects to
            // survive the concurrent saving and processing.
            for (int i = 0; i < numParameters; ++i)
                effect.setParameter (i, hostTable[i].defaultNormalised);
        });
    std::thread saving (
        [&]
        {
            // Each chunk saved during processing must be non-empty.
            while (blocks < overlappingBlocks)
                EXPECT_GT (effect.getChunk().getSize(), 0u);
        });

    // The other two threads are joined before audio stops. Their loops wait for blocks to reach
    // overlappingBlocks, so stopping audio first could leave them waiting forever.
    automation.join();
    saving.join();
    audioRunning = false;
    audio.join();

    EXPECT_TRUE (finite);
    // The tolerance allows for the round trip through the normalised value.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_NEAR (effect.getParameter (i), hostTable[i].defaultNormalised, 1.0e-4f)
            << hostTable[i].id;
}

TEST_P (Vst2Host, BlocksLargerThanAnnouncedReachThePluginAndProcessAlike)
{
    // Hosts break this part of the contract; the plug-in must not mind.
    std::vector<float> outputs[2];
    int index = 0;
    // Both runs announce 256 samples per block; the second then sends blocks of 4096.
    for (int blockSize : {256, 4096})
    {
        auto plugin = load (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        param (*plugin, "oversampleId").setValueNotifyingHost (1.0f);
        param (*plugin, "minMaxId").setValueNotifyingHost (0.9f);

        juce::MidiBuffer midi;
        // 4 × 4096 = 16384 samples, which is 64 blocks of 256 or 4 blocks of 4096.
        for (int start = 0; start < 4 * 4096; start += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i,
                                      0.8f * std::sin (0.013f * static_cast<float> (start + i) *
                                                       static_cast<float> (c + 1)));
            plugin->processBlock (buffer, midi);
            // Outputs are stored interleaved so that the two runs line up sample for sample.
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    outputs[index].push_back (buffer.getSample (c, i));
        }
        ++index;
    }

    ASSERT_EQ (outputs[0].size(), outputs[1].size());
    double maxDifference = 0.0;
    for (size_t i = 0; i < outputs[0].size(); ++i)
        maxDifference = std::max (maxDifference,
                                  std::abs (static_cast<double> (outputs[0][i]) - outputs[1][i]));
    // The outputs must match exactly, not just closely.
    EXPECT_EQ (maxDifference, 0.0);
}

// Hosts allocate the interface's pin properties, which leave room after the short label:
// the plug-in's labels must fit in the struct as the interface declares it.
TEST_P (Vst2Host, PinPropertiesStayInsideTheStruct)
{
    auto plugin = load();
    Vst2Effect effect (*plugin);

    for (const bool input : {true, false})
    {
        SCOPED_TRACE (input ? "input" : "output");
        for (int index = 0; index < 2; ++index)
        {
            const auto pin = effect.pinProperties (input, index);
            // Pins 0 and 1 must be known, with no write past the struct.
            EXPECT_TRUE (pin.known);
            EXPECT_TRUE (pin.stayedInside);
            EXPECT_EQ (pin.label, (input ? "Input " : "Output ") + juce::String (index));
            // "Output 0" is exactly 8 characters, so the output short label fills its field with
            // no terminator; "Input 0" leaves room for one.
            EXPECT_EQ (pin.shortLabel, pin.label.substring (0, 8));
        }
        // Only two pins exist on each side; pin 2 must be unknown.
        EXPECT_FALSE (effect.pinProperties (input, 2).known);
    }
}

// A host with a mono source and a stereo bus asks for one input and two outputs: the mono
// result goes to both outputs, processed or bypassed.
TEST_P (Vst2Host, MonoInStereoOutCarriesTheMonoResultOnBothOutputs)
{
    constexpr int blockSize = 256;
    enum class Bypass
    {
        none,
        parameter,
        host
    };
    // The comparison is repeated with processing on, with the bypass parameter and with the host's
    // bypass call.
    for (const Bypass bypass : {Bypass::none, Bypass::parameter, Bypass::host})
    {
        SCOPED_TRACE (static_cast<int> (bypass));
        auto plugin = load (48000.0, blockSize);
        // The second instance is driven with one input and one output, so it gives the mono result
        // to compare against.
        auto mono = load (48000.0, blockSize, 1);
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (mono, nullptr);
        Vst2Effect effect (*plugin);
        Vst2Effect monoEffect (*mono);
        // The stereo instance is asked for one input and two outputs, then restarted so the new
        // layout applies.
        ASSERT_TRUE (effect.setSpeakerArrangement (1, 2));
        effect.suspendAndResume();

        // Both instances get the same settings, so the only difference between them is the channel
        // layout.
        for (auto* e : {&effect, &monoEffect})
        {
            e->setParameter (hostIndex ("minMaxId"), 0.9f);
            e->setParameter (hostIndex ("oversampleId"), 0.5f);
            if (bypass == Bypass::parameter)
                e->setParameter (hostIndex ("bypass"), 1.0f);
            if (bypass == Bypass::host)
                e->setBypass (true);
        }

        std::vector<float> input (blockSize), left (blockSize), right (blockSize),
            reference (blockSize);
        float* in[] = {input.data()};
        float* out[] = {left.data(), right.data()};
        float* monoIn[] = {input.data()};
        float* monoOut[] = {reference.data()};
        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                input[static_cast<size_t> (i)] =
                    0.9f * std::sin (0.021f * static_cast<float> (block * blockSize + i));
            // Filling right with 0.5 before every block makes a plug-in that leaves the second
            // output untouched fail the comparison.
            std::fill (right.begin(), right.end(), 0.5f);
            effect.processReplacing (in, out, blockSize);
            monoEffect.processReplacing (monoIn, monoOut, blockSize);
            for (size_t i = 0; i < static_cast<size_t> (blockSize); ++i)
            {
                // Both outputs must match the mono reference exactly on every sample of all 40
                // blocks.
                ASSERT_EQ (left[i], reference[i]) << block << ":" << i;
                ASSERT_EQ (right[i], reference[i]) << block << ":" << i;
            }
        }
        // Processed, the output differs from the input; bypassed, it is the input, late
        // by the oversampler's latency.
        const bool changed = std::abs (reference[100] - input[100 - 4]) > 1.0e-3f;
        // On the last block, output sample 100 is compared with input sample 96; only the
        // unbypassed run may differ from it.
        EXPECT_EQ (changed, bypass == Bypass::none);
    }
}
