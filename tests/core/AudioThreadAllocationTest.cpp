// Counts the heap allocations a thread makes while it processes, by standing in for the C
// library's allocation functions, which operator new and the framework's heap blocks both
// end in. An executable of its own, so nothing else runs with them replaced.

#include "ProcessorFixture.h"
#include "TestMain.h"

#include <cstddef>
#include <cstdlib>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void note()
{
    if (counting)
        ++allocations;
}

/** Allocations of this thread while `work` runs. */
template <typename Work>
int allocationsDuring (Work&& work)
{
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        note();
        return __libc_malloc (size);
    }
    void* calloc (size_t count, size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }
    void* realloc (void* p, size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }
    void* memalign (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** p, size_t alignment, size_t size)
    {
        note();
        *p = __libc_memalign (alignment, size);
        return *p != nullptr ? 0 : 12; // ENOMEM
    }
}

using AudioThreadAllocation = ProcessorFixture;

TEST_F (AudioThreadAllocation, TheCounterSeesAllocations)
{
    EXPECT_GT (allocationsDuring ([] { std::vector<int> v (100); }), 0);
    EXPECT_GT (allocationsDuring ([] { juce::HeapBlock<char> block (100); }), 0);
}

// Every factor from every other, and bypass fades at each, and a bypass at rest, in every
// layout, with blocks larger than prepared.
TEST_F (AudioThreadAllocation, AFactorChangeOrABypassFadeInsideTheBlockAllocatesNothing)
{
    for (const auto& [inputs, channels] : {std::pair{2, 2}, std::pair{1, 1}, std::pair{1, 2}})
    {
        SCOPED_TRACE (testing::Message() << inputs << " in, " << channels << " out");
        processor = std::make_unique<TemplateEffectAudioProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        ASSERT_TRUE (processor->setBusesLayout (layout));
        prepare (44100.0, 128);
        // Punch on: a bypass at rest then follows the wet path as well.
        setValue ("transientBoostId", 50.0f);

        juce::AudioBuffer<float> buffer (channels, 300);
        juce::MidiBuffer midi;
        const auto processOnce = [&]
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.5f * std::sin (0.1f * static_cast<float> (i)));
            return allocationsDuring ([&] { processor->processBlock (buffer, midi); });
        };
        processOnce();

        for (const float factor : {2.0f, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f})
        {
            setValue ("oversampleId", factor);
            EXPECT_EQ (processOnce(), 0) << "to factor " << factor;
            EXPECT_EQ (processor->oversampler->getFactorExponent(), static_cast<int> (factor));

            // A bypass fade each way, the second from a bypass that has come to rest.
            setValue ("host_bypass", 1.0f);
            EXPECT_EQ (processOnce(), 0) << "bypass on at factor " << factor;
            setValue ("host_bypass", 0.0f);
            EXPECT_EQ (processOnce(), 0) << "bypass off at factor " << factor;
            setValue ("host_bypass", 1.0f);
            while (!processor->effect.bypassHasSettled())
                processOnce();
            EXPECT_EQ (processOnce(), 0) << "bypass at rest at factor " << factor;
            setValue ("host_bypass", 0.0f);
            EXPECT_EQ (processOnce(), 0) << "bypass off after rest at factor " << factor;
        }
    }
}

// An engine whose state has left its range starts afresh inside the block, and the
// oversampler it fed with infinities is cleared.
TEST_F (AudioThreadAllocation, AnEngineStartingAfreshAllocatesNothing)
{
    prepare (44100.0, 128);
    setValue ("oversampleId", 2.0f);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.1f * static_cast<float> (i)));
        // A gain beyond any float.
        if (block == 2)
            processor->effect.compressor.grEnvelope.state = -1e300;
        EXPECT_EQ (allocationsDuring ([&] { processor->processBlock (buffer, midi); }), 0);
    }
    EXPECT_TRUE (processor->effect.hasStateInRange());
    EXPECT_TRUE (processor->oversampler->hasStateBelow (1e15f));
}

int main (int argc, char** argv)
{
    return runTestsInFreshHome (argc, argv, "oxal-allocation-test-home");
}
