#pragma once

#include "TestFolders.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

/** Runs the tests with the framework initialised and HOME in a fresh folder. */
inline int runTestsInFreshHome (int argc, char** argv, const juce::String& prefix)
{
    const auto home = TestFolders::useFreshHome (prefix);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
