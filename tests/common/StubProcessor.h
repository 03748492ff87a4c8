#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A processor that does nothing, for tests that need one to hang parameters on. */
class StubProcessor : public juce::AudioProcessor
{
public:
    StubProcessor() = default;
    explicit StubProcessor (const BusesProperties& buses)
        : juce::AudioProcessor (buses)
    {
    }

    const juce::String getName() const override { return "stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** A stub whose state is a tree of the plug-in's type holding one parameter: enough for the
    preset model to save and list presets outside the tests. */
class StubStateProcessor : public StubProcessor
{
public:
    StubStateProcessor()
        : state (*this, nullptr, "OXAL_2",
                 {std::make_unique<juce::AudioParameterFloat> (
                     juce::ParameterID{"gainId", 1}, "Gain",
                     juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f)})
    {
    }

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        copyXmlToBinary (*state.copyState().createXml(), destination);
    }

    juce::AudioProcessorValueTreeState state;
};
