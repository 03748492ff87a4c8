#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** One host parameter as the processor declares it: a plain value, copied freely.
    The function objects capture at most a pointer to the processor. */
struct ParamSpec
{
    enum Kind
    {
        boolean = 0,
        integer = 1,
        floating = 2,
        choice = 3
    };

    int kind = floating;
    juce::String name;
    juce::String id;
    juce::String label;
    juce::StringArray choices;
    juce::NormalisableRange<float> range{0.0f, 1.0f};
    float defaultValue = 0.0f;

    std::function<juce::String (float value, int maximumLength)> valueToText;
    std::function<float (const juce::String&)> textToValue;
    std::function<juce::String (bool value, int maximumLength)> boolToText;
    std::function<bool (const juce::String&)> textToBool;
    std::function<juce::String (int value, int maximumLength)> indexToText;
    std::function<int (const juce::String&)> textToIndex;

    bool isMetaParameter = false;
    bool isAutomatable = true;
    bool isDiscrete = false;
    int category = juce::AudioProcessorParameter::genericParameter;

    std::function<void (float newValue)> onChange;
    bool callImmediately = false;
};
