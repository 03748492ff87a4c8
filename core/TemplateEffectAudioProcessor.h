#pragma once

#include "ParameterManager.h"
#include "ParamSpec.h"
#include "Preferences.h"
#include "PresetManager.h"
#include "StereoOversampler.h"
#include "VexorEffect.h"

#include <array>
#include <atomic>

/** The plug-in as the host sees it: parameters, audio path around the oversampler,
    host state, the saved default state and the preset model. */
class TemplateEffectAudioProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    TemplateEffectAudioProcessor();
    ~TemplateEffectAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** False when the bytes are not a state of this plug-in; the state then stays as it was. */
    bool applyPresetData (const void* data, int sizeInBytes);
    void loadDefaultState();
    /** False when the settings file could not be written; the default then changed only
        for this instance. */
    bool saveDefaultState();
    juce::File getPresetFolder() const;

    // Parameter texts and mappings: pure functions, callable from any thread.
    static juce::String bypassToText (float value, int maximumLength);
    static float bypassFromText (const juce::String& text);
    static juce::String hostBypassToText (float value, int maximumLength);
    static float hostBypassFromText (const juce::String& text);
    static juce::String amountToText (float value, int maximumLength);
    static juce::String dryWetToText (float value, int maximumLength);
    static juce::String oversampleToText (float value, int maximumLength);
    static float oversampleFromText (const juce::String& text);
    static juce::String ratioToText (float value, int maximumLength);
    static float ratioFrom0To1 (float rangeStart, float rangeEnd, float value);
    static float ratioTo0To1 (float rangeStart, float rangeEnd, float value);
    static float ratioSnapToLegalValue (float rangeStart, float rangeEnd, float value);
    static juce::String harmonicToText (float value, int maximumLength);
    static juce::String attackToText (float value, int maximumLength);
    static juce::String releaseToText (float value, int maximumLength);
    static juce::String curveToText (float value, int maximumLength);
    static juce::String tiltToText (float value, int maximumLength);
    static juce::String loPreserveToText (float value, int maximumLength);
    static float loPreserveFrom0To1 (float rangeStart, float rangeEnd, float value);
    static float loPreserveTo0To1 (float rangeStart, float rangeEnd, float value);
    static juce::String hiPreserveToText (float value, int maximumLength);
    static float hiPreserveFrom0To1 (float rangeStart, float rangeEnd, float value);
    static float hiPreserveTo0To1 (float rangeStart, float rangeEnd, float value);
    static juce::String outputToText (float value, int maximumLength);
    static juce::String autogainToText (float value, int maximumLength);
    static juce::String soloToText (float value, int maximumLength);
    static float soloFromText (const juce::String& text);
    static juce::String transientBoostToText (float value, int maximumLength);

    // Change callbacks, run on the audio thread by the parameter manager.
    void onBypassChanged (float value);
    void onHostBypassChanged (float value);
    void onAmountChanged (float value);
    void onDryWetChanged (float value);
    void onOversampleChanged (float value);
    void onRatioChanged (float value);
    void onHarmonicChanged (float value);
    void onAttackChanged (float value);
    void onReleaseChanged (float value);
    void onCurveChanged (float value);
    void onTiltChanged (float value);
    void onLoPreserveChanged (float value);
    void onHiPreserveChanged (float value);
    void onOutputChanged (float value);
    void onAutogainChanged (float value);
    void onSoloChanged (float value);
    void onTransientBoostChanged (float value);

    VexorEffect effect;
    bool bypassed = false;
    bool hostBypassed = false;
    ParameterManager parameterManager;
    ParamSpec amountSpec, dryWetSpec, bypassSpec, hostBypassSpec, oversampleSpec, ratioSpec,
        harmonicSpec, attackSpec, releaseSpec, curveSpec, tiltSpec, loPreserveSpec, hiPreserveSpec,
        outputSpec, autogainSpec, soloSpec;
    juce::String helpPropertyId;
    ParamSpec transientBoostSpec;
    // One oversampler per factor (1x, 2x, 4x), all prepared with the host's settings, so
    // that a factor change on the audio thread only switches between them.
    std::array<std::unique_ptr<StereoOversampler>, 3> oversamplers;
    // The one in use, one of the above.
    StereoOversampler* oversampler = nullptr;
    // The dry side of a bypass fade: the input as the oversampler in use would hand it back
    // with nothing processing it. Each of these only down-samples the up-sampled input.
    std::array<std::unique_ptr<StereoOversampler>, 3> dryOversamplers;
    StereoOversampler* dryOversampler = nullptr;
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    juce::TimeSliceThread presetScannerThread{"Preset Scanner Thread"};
    std::unique_ptr<PresetManager> presetManager;
    Preferences preferences;
    juce::String stateType;

private:
    void fillSpecs();
    void makeOversamplers (int numChannels);
    void useOversampler (int factorExponent);
    void prepareEngine();
    void processChannels (juce::AudioBuffer<float>& buffer);
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void startDryPath (const juce::dsp::AudioBlock<float>& block);
    void rememberInput (const juce::dsp::AudioBlock<float>& block);
    void timerCallback() override;

    // What the oversamplers were built for, so a host layout change can be met, and the
    // factor in use.
    int oversamplerChannels = 2;
    int oversamplerFactorExponent = 1;
    // The block size the oversamplers' buffers were sized for; 0 until prepared.
    int preparedBlockSize = 0;
    // The latency of the oversampler in use, -1 until prepared. Hosts read the reported
    // latency on the message thread, so a switch on the audio thread leaves it here for
    // the timer to report.
    std::atomic<int> latencyToReport{-1};
    // The dry side's samples for the block, and whether its filters are up to date.
    juce::AudioBuffer<float> dryBuffer;
    bool dryPathLive = false;
    // The latest input, oldest first from recentInputEnd: what a dry side starting while
    // the engine runs is brought up to date with. Its filters forget faster than this.
    static constexpr int recentInputLength = 2048;
    juce::AudioBuffer<float> recentInput;
    int recentInputEnd = 0;
    // Hosts ask for it every block; looking it up by id each time shows in small blocks.
    juce::AudioProcessorParameter* hostBypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateEffectAudioProcessor)
};
