#pragma once

// The two formats the built plug-in is hosted in, for tests that run once per format.
// A test target that includes this defines OXAL_VST3_PATH and OXAL_VST2_PATH.

#include "ParameterCases.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

enum class PluginFormat
{
    vst3,
    vst2
};

inline juce::File pluginFileOf (PluginFormat format)
{
    return juce::File (format == PluginFormat::vst3 ? OXAL_VST3_PATH : OXAL_VST2_PATH);
}

/** The parameter's position in the host's list, or -1. */
inline int hostIndex (const char* id)
{
    for (const auto& entry : ParameterCases::hostTable)
        if (std::string_view (entry.id) == id)
            return static_cast<int> (&entry - ParameterCases::hostTable);
    return -1;
}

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
