// What an open editor costs while the host plays silence: the built plug-in is hosted as a
// host does, its editor in a real window with its OpenGL context, a loud tone played first
// so the meters have something to settle from, then silence. Reports the whole process's
// CPU use and each thread's once the meters have settled: by default after 20 s, as the
// level meter's slow fall takes about 18 s to fade from full scale to nothing drawn.
//
//   scripts/with-display.sh build/bench/editor/oxal_editor_idle_bench [--plugin OXAL-2.vst3]
//       [--settle seconds] [--seconds seconds]

#include "CommandLine.h"
#include "EditorHost.h"
#include "HostedPlugin.h"

#include <sys/resource.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A host's audio thread in real time: a tone for the first second, then silence. */
class TonePlayer : public juce::Thread
{
public:
    explicit TonePlayer (juce::AudioPluginInstance& p)
        : juce::Thread ("audio")
        , plugin (p)
    {
    }

    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        long long sample = 0;
        auto nextBlockTime = juce::Time::getMillisecondCounterHiRes();

        while (!threadShouldExit())
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto value = sample < static_cast<long long> (sampleRate)
                                       ? 0.7f * static_cast<float> (std::sin (
                                                    2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                    static_cast<double> (sample) / sampleRate))
                                       : 0.0f;
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }
            plugin.processBlock (buffer, midi);

            nextBlockTime += 1000.0 * blockSize / sampleRate;
            const auto wait = nextBlockTime - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                juce::Thread::sleep (static_cast<int> (wait));
        }
    }

private:
    juce::AudioPluginInstance& plugin;
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) * 1e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

int run (const juce::File& pluginFile, double settleSeconds, double measureSeconds)
{
    juce::String error;
    auto plugin = HostedPlugin::load (pluginFile, sampleRate, blockSize, 2, error);
    if (plugin == nullptr)
    {
        std::cerr << error << std::endl;
        return 1;
    }

    // More compression than the default, so the rings show the tone before they settle.
    if (auto* amount = HostedPlugin::findParameter (*plugin, "minMaxId"))
        amount->setValueNotifyingHost (0.8f);

    TonePlayer player (*plugin);
    player.startThread (juce::Thread::Priority::highest);
    {
        EditorHost::Window window (*plugin);
        if (window.getEditor() == nullptr)
        {
            std::cerr << "the plug-in has no editor" << std::endl;
            return 1;
        }

        EditorHost::pumpMessages (static_cast<int> ((1.0 + settleSeconds) * 1000.0));

        const auto threadsBefore = EditorHost::threadCpuSeconds();
        const auto before = processCpuSeconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EditorHost::pumpMessages (static_cast<int> (measureSeconds * 1000.0));
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        const auto used = processCpuSeconds() - before;
        const auto threadsAfter = EditorHost::threadCpuSeconds();

        std::cout << "editor open at " << window.getWidth() << " x " << window.getHeight()
                  << ", silence, over " << juce::String (elapsed, 1)
                  << " s after the meters settled:\n  whole process: "
                  << juce::String (100.0 * used / elapsed, 1) << " % of one core" << std::endl;
        for (const auto& name : threadsAfter.getAllKeys())
        {
            const auto thread =
                threadsAfter[name].getDoubleValue() - threadsBefore[name].getDoubleValue();
            if (thread > 0.0)
                std::cout << "  " << name << ": " << juce::String (100.0 * thread / elapsed, 1)
                          << " %" << std::endl;
        }
    }
    player.stopThread (4000);
    plugin->releaseResources();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto isNumber = [] (const juce::String& v) { return v.containsOnly ("0123456789."); };
    CommandLine line ({{"--plugin"}, {"--settle", true, isNumber}, {"--seconds", true, isNumber}});
    const bool parsed = line.parse (argc, argv);
    const auto plugin =
        line.has ("--plugin") ? line.file ("--plugin") : juce::File (OXAL_VST3_PATH);
    const double settleSeconds =
        line.has ("--settle") ? line.value ("--settle").getDoubleValue() : 20.0;
    const double measureSeconds =
        line.has ("--seconds") ? line.value ("--seconds").getDoubleValue() : 10.0;

    if (!parsed || !plugin.exists() || measureSeconds <= 0.0)
    {
        std::cerr << line.error
                  << "\nusage: oxal_editor_idle_bench [--plugin OXAL-2.vst3] "
                     "[--settle seconds] [--seconds seconds]"
                  << std::endl;
        return 2;
    }
    return run (plugin, settleSeconds, measureSeconds);
}
