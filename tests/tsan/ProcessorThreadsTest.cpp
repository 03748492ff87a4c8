// Instances processing on their own threads while the message thread restores states,
// changes the oversampling factor and reads the latency, as a host loading a session does.
// Built with ThreadSanitizer, which fails the run on any data race it sees.
//
//   oxal_processor_threads_test [seconds]

#include "ProcessorParameterAccess.h"
#include "TestFolders.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int numInstances = 8;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Instance
{
    std::unique_ptr<TemplateEffectAudioProcessor> processor;
    std::thread audioThread;
};

// Fills each block with fresh noise and runs it through the processor until the flag is set; each
// instance gets its own seed, so the instances hear different noise.
void process (TemplateEffectAudioProcessor& processor, int seed, const std::atomic<bool>& stop)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Read once per block, so a thread stops within one block after the flag is set.
    while (!stop.load())
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        processor.processBlock (buffer, midi);
    }
}

// The state of an instance set to the factor, as a session would hold it.
juce::MemoryBlock stateAtFactor (TemplateEffectAudioProcessor& processor, float factor)
{
    // The source's state is captured after the parameter is set, so each of the three blocks holds
    // one factor.
    setParameterValue (processor, "oversampleId", factor);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

int main (int argc, char** argv)
{
    // Three seconds unless a length is given; text that is no number reads as zero, and then the
    // change loop may not run at all.
    const double seconds = argc > 1 ? juce::String (argv[1]).getDoubleValue() : 3.0;
    // This folder is removed at the very end, after the framework scope has closed.
    const auto home = TestFolders::useFreshHome ("oxal-tsan-test-home");
    int failures = 0;
    {
        const juce::ScopedJuceInitialiser_GUI framework;

        std::vector<juce::MemoryBlock> states;
        {
            // One throwaway instance makes all three states and is destroyed before the instances
            // under test exist.
            TemplateEffectAudioProcessor source;
            for (const float factor : {0.0f, 1.0f, 2.0f})
                states.push_back (stateAtFactor (source, factor));
        }

        std::atomic<bool> stop{false};
        // The vector is never resized once the threads start, so the references the threads hold
        // stay valid.
        std::vector<Instance> instances (numInstances);
        for (int n = 0; n < numInstances; ++n)
        {
            auto& processor = instances[static_cast<size_t> (n)].processor;
            processor = std::make_unique<TemplateEffectAudioProcessor>();
            processor->enableAllBuses();
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
        }
        for (int n = 0; n < numInstances; ++n)
        {
            auto& instance = instances[static_cast<size_t> (n)];
            // std::ref and std::cref make the thread work on the instance and the flag themselves
            // rather than on copies.
            instance.audioThread =
                std::thread (process, std::ref (*instance.processor), n + 1, std::cref (stop));
        }

        juce::Random random (42);
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        int rounds = 0;
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            for (auto& instance : instances)
            {
                auto& processor = *instance.processor;
                // Each round, every instance gets either a whole state restored or just its factor
                // changed, while its audio thread keeps processing.
                if (random.nextBool())
                {
                    // nextInt (3) gives 0, 1 or 2, one of the three saved states.
                    const auto& state = states[static_cast<size_t> (random.nextInt (3))];
                    processor.setStateInformation (state.getData(),
                                                   static_cast<int> (state.getSize()));
                }
                else
                {
                    setParameterValue (processor, "oversampleId",
                                       static_cast<float> (random.nextInt (3)));
                }
                // Checked while the audio threads run, so only a negative latency counts as a
                // failure here.
                if (processor.getLatencySamples() < 0)
                    ++failures;
            }
            ++rounds;
            // Lets the latency reports and the parameter state's own timers run.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        // Every thread is joined before the final checks and before the instances are destroyed; a
        // std::thread still joinable when destroyed ends the program.
        stop = true;
        for (auto& instance : instances)
            instance.audioThread.join();

        // Settled: every instance reports the latency of the factor it holds.
        setParameterValue (*instances.front().processor, "oversampleId", 2.0f);
        for (auto& instance : instances)
        {
            auto& processor = *instance.processor;
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            // With the audio threads stopped, one block per instance runs on the message thread,
            // so nothing else processes at the same time.
            processor.processBlock (buffer, midi);
        }
        // Gives the reports from those blocks time to arrive before latency is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        for (auto& instance : instances)
        {
            auto& processor = *instance.processor;
            const int factor =
                static_cast<int> (processor.parameterManager.getParameterValue ("oversampleId"));
            // Factor 0 expects 0 samples, factor 1 expects 4, and any other factor expects 6.
            const int expected = factor == 0 ? 0 : (factor == 1 ? 4 : 6);
            if (processor.getLatencySamples() != expected)
            {
                std::fprintf (stderr, "factor %d reports latency %d, not %d\n", factor,
                              processor.getLatencySamples(), expected);
                ++failures;
            }
        }
        std::printf ("%d instances, %d rounds of changes in %.1f s\n", numInstances, rounds,
                     seconds);
        // The instances go while the framework is still set up, as its scope closes only after
        // this.
        instances.clear();
    }
    home.deleteRecursively();
    // The exit code is 0 only when every check passed; a data race is reported by ThreadSanitizer
    // on its own.
    return failures == 0 ? 0 : 1;
}
