#pragma once

#include "ParamSpec.h"

#include <atomic>
#include <map>

/** Turns ParamSpec records into the framework's parameter state and hands parameter
    changes to the audio thread: a change only queues its id, and the next block runs
    the queued change callbacks with the values current at that moment. */
class ParameterManager : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterManager() = default;
    ~ParameterManager() override;

    void createLayout (juce::Array<ParamSpec> specList, juce::AudioProcessor& processor,
                       const juce::String& stateType);
    void addParameter (ParamSpec spec);

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Audio thread, start of every block. Never waits: a busy queue is left for a
        later block. */
    void dispatchPendingChanges();

    float getParameterValue (const juce::String& id) const;
    void setParameterValue (const juce::String& id, float value);
    const ParamSpec& getParamSpec (const juce::String& id) const;

    /** 1 while the audio thread runs callbacks (or an immediate callback runs). */
    std::atomic<int> isDispatching{0};
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    juce::StringArray pendingIds;
    /** Set by every writer after it queues or flags a change, cleared by the dispatch that
        takes the changes. */
    std::atomic<bool> changesWaiting{false};
    std::map<juce::String, ParamSpec> specs;
    juce::CriticalSection pendingLock;

private:
    /** What a writer needs of one parameter without waiting for the lock. */
    struct Slot
    {
        juce::String id;
        juce::RangedAudioParameter* parameter = nullptr;
        // Set by a writer that found the lock taken; the dispatch collects it.
        std::atomic<bool> pending{false};
        // What a non-finite change is turned back into.
        std::atomic<float> lastFiniteValue{0.0f};
    };

    Slot* findSlot (const juce::String& id) const;
    void queue (Slot& slot);
    void refuseNonFinite (Slot& slot);

    // One per parameter in list order, made with the parameter state and never resized,
    // so writers on any thread may touch them.
    std::unique_ptr<Slot[]> slots;
    size_t numSlots = 0;

    // The ids of the running dispatch, swapped out of `pendingIds` so that an id a
    // callback queues meanwhile lands in the fresh queue and waits for the next block.
    juce::StringArray dispatchingIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterManager)
};
