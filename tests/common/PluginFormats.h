#pragma once

// The two formats the built plug-in is hosted in, for tests that run once per format.
// A test target that includes this defines OXAL_VST3_PATH and OXAL_VST2_PATH.

#include "ParameterCases.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

enum class PluginFormat
{
    vst3,
    vst2
};

inline juce::File pluginFileOf (PluginFormat format)
{
    return juce::File (format == PluginFormat::vst3 ? OXAL_VST3_PATH : OXAL_VST2_PATH);
}

using ParameterCases::hostIndex;

/** What a host of the format knows a parameter by: a VST2 publishes no ids, only host
    indices. */
inline juce::String publishedId (PluginFormat format, const char* id)
{
    return format == PluginFormat::vst2 ? juce::String (hostIndex (id)) : juce::String (id);
}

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
