#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The raw VST2 interface under a VST2 loaded through the framework's hosting: what a VST2
    host can send that the framework's own host never does. */
class Vst2Effect
{
public:
    /** The plug-in must be a hosted VST2. */
    explicit Vst2Effect (juce::AudioPluginInstance& plugin);

    /** The latency a host reads from the effect. */
    int initialDelay() const;
    /** Whether hosts save the state as one chunk rather than as parameter values. */
    bool usesChunks() const;

    float getParameter (int index) const;
    void setParameter (int index, float value);
    juce::String parameterName (int index) const;
    juce::String parameterDisplay (int index) const;
    juce::String parameterLabel (int index) const;
    bool canBeAutomated (int index) const;
    /** Returns whether the plug-in took the text. */
    bool setParameterFromText (int index, const char* text);

    juce::MemoryBlock getChunk();
    void setChunk (const void* data, juce::int64 size);

    /** Off and on again, as a host does around a change of settings. */
    void suspendAndResume();

    /** Asks for a main layout of mono or stereo in and out, as a host does before it
        resumes the effect; returns whether the effect took it. */
    bool setSpeakerArrangement (int numInputs, int numOutputs);
    /** The host's bypass switch. */
    void setBypass (bool bypassed);
    /** One block through the effect's processing entry, with the host's own channels. */
    void processReplacing (float** inputs, float** outputs, int numSamples);

    struct Pin
    {
        bool known = false;
        juce::String label, shortLabel;
        /** Whether the plug-in wrote nothing past the interface's struct. */
        bool stayedInside = false;
    };
    Pin pinProperties (bool input, int index) const;

private:
    juce::pointer_sized_int dispatch (int opcode, int index, juce::pointer_sized_int value,
                                      void* ptr, float opt) const;
    juce::String text (int opcode, int index) const;

    void* effect;
};
