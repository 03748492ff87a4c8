#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

/** The built plug-in file, loaded the way a host loads it. */
struct HostFixture : ::testing::Test
{
    static juce::File pluginFile() { return juce::File (OXAL_VST3_PATH); }

    static std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0,
                                                            int blockSize = 512, int channels = 2)
    {
        juce::String error;
        auto plugin = HostedPlugin::load (pluginFile(), sampleRate, blockSize, channels, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    static juce::AudioProcessorParameter& param (juce::AudioPluginInstance& plugin, const char* id)
    {
        auto* p = HostedPlugin::findParameter (plugin, id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no hosted parameter ") + id);
        return *p;
    }

    /** Lets the plug-in's asynchronous notifications (latency, parameter echoes) arrive. */
    static void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
};
