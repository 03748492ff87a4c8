#pragma once

#include "HostedPlugin.h"
#include "ParameterCases.h"

#include <gtest/gtest.h>

#include <string_view>

enum class PluginFormat
{
    vst3,
    vst2
};

/** The built plug-in file of one format, loaded the way a host loads it. */
struct HostFixture : ::testing::TestWithParam<PluginFormat>
{
    static juce::File fileOf (PluginFormat format)
    {
        return juce::File (format == PluginFormat::vst3 ? OXAL_VST3_PATH : OXAL_VST2_PATH);
    }

    juce::File pluginFile() const { return fileOf (GetParam()); }
    bool isVst2() const { return GetParam() == PluginFormat::vst2; }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0,
                                                     int blockSize = 512, int channels = 2) const
    {
        juce::String error;
        auto plugin = HostedPlugin::load (pluginFile(), sampleRate, blockSize, channels, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    /** The parameter's position in the host's list, or -1. */
    static int hostIndex (const char* id)
    {
        for (const auto& entry : ParameterCases::hostTable)
            if (std::string_view (entry.id) == id)
                return static_cast<int> (&entry - ParameterCases::hostTable);
        return -1;
    }

    /** A VST2 publishes no parameter ids, only host indices. */
    juce::AudioProcessorParameter& param (juce::AudioPluginInstance& plugin, const char* id) const
    {
        auto* p = HostedPlugin::findParameter (plugin, isVst2() ? juce::String (hostIndex (id))
                                                                : juce::String (id));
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

inline const char* formatName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "VST2";
}

inline std::string formatTestName (const ::testing::TestParamInfo<PluginFormat>& info)
{
    return formatName (info.param);
}

// Names the format in test listings instead of its bytes.
inline void PrintTo (PluginFormat format, std::ostream* os)
{
    *os << formatName (format);
}

#define OXAL_INSTANTIATE_FOR_BOTH_FORMATS(fixture)                                                 \
    INSTANTIATE_TEST_SUITE_P (Formats, fixture,                                                    \
                              ::testing::Values (PluginFormat::vst3, PluginFormat::vst2),          \
                              formatTestName)
