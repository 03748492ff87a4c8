#pragma once

#include "ProcessorParameterAccess.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

/** A processor as a host would hold it, with helpers to reach parameters by id. */
struct ProcessorFixture : ::testing::Test
{
    std::unique_ptr<TemplateEffectAudioProcessor> processor =
        std::make_unique<TemplateEffectAudioProcessor>();

    // Buses start disabled; every host enables them before it plays.
    ProcessorFixture() { processor->enableAllBuses(); }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        return parameterOf (*processor, id);
    }

    void setValue (const juce::String& id, float value)
    {
        setParameterValue (*processor, id, value);
    }

    /** One host block of silence (or of the given buffer), running the queued callbacks. */
    void runBlock (int numSamples = 64, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }
};
