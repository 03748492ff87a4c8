#pragma once

#include "HostedPlugin.h"
#include "PluginFormats.h"

/** The built plug-in file of one format, loaded the way a host loads it. */
struct HostFixture : ::testing::TestWithParam<PluginFormat>
{
    juce::File pluginFile() const { return pluginFileOf (GetParam()); }
    bool isVst2() const { return GetParam() == PluginFormat::vst2; }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0,
                                                     int blockSize = 512, int channels = 2) const
    {
        juce::String error;
        auto plugin = HostedPlugin::load (pluginFile(), sampleRate, blockSize, channels, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    juce::AudioProcessorParameter& param (juce::AudioPluginInstance& plugin, const char* id) const
    {
        auto* p = HostedPlugin::findParameter (plugin, publishedId (GetParam(), id));
        if (p == nullptr)
            throw std::runtime_error (std::string ("no hosted parameter ") + id);
        return *p;
    }

    /** Lets the plug-in's asynchronous notifications (latency, parameter echoes) arrive. */
    static void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Pumps messages until the condition holds or about two seconds have passed. */
    template <typename Condition>
    static bool pumpUntil (Condition condition)
    {
        for (int wait = 0; wait < 100 && !condition(); ++wait)
            pumpMessages (20);
        return condition();
    }
};
