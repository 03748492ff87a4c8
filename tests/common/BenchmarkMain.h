#pragma once

#include "TestFolders.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <functional>

/** Runs the registered benchmarks with the framework initialised and HOME in a fresh
    folder, since processors write settings and presets. beforeShutdown runs while the
    framework is still up (for fixtures that hold its objects). */
inline int runBenchmarksInFreshHome (int argc, char** argv, const juce::String& prefix,
                                     const std::function<void()>& beforeShutdown = {})
{
    const auto home = TestFolders::useFreshHome (prefix);
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (beforeShutdown)
            beforeShutdown();
    }
    home.deleteRecursively();
    return 0;
}
