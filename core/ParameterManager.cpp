#include "ParameterManager.h"

#include "ParamText.h"

#include <thread>

ParameterManager::~ParameterManager()
{
    if (valueTreeState != nullptr)
        for (auto& entry : specs)
            valueTreeState->removeParameterListener (entry.first, this);
}

void ParameterManager::createLayout (juce::Array<ParamSpec> specList,
                                     juce::AudioProcessor& processor, const juce::String& stateType)
{
    for (const auto& spec : specList)
        addParameter (spec);

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (
        processor, nullptr, juce::Identifier (stateType), std::move (layout));

    for (const auto& spec : specList)
        valueTreeState->addParameterListener (spec.id, this);

    // Room for every id in both queues, so the dispatch's swap never allocates.
    pendingIds.ensureStorageAllocated (static_cast<int> (specs.size()));
    dispatchingIds.ensureStorageAllocated (static_cast<int> (specs.size()));
}

void ParameterManager::addParameter (ParamSpec spec)
{
    if (spec.kind == ParamSpec::floating)
    {
        if (!spec.valueToText)
            spec.valueToText = [] (float value, int) { return juce::String (value, 1); };
        if (!spec.textToValue)
            spec.textToValue = [] (const juce::String& text)
            { return ParamText::leadingNumber (text); };
    }

    const juce::ParameterID parameterID{spec.id, 1};

    switch (spec.kind)
    {
        case ParamSpec::boolean:
            layout.add (std::make_unique<juce::AudioParameterBool> (
                parameterID, spec.name, spec.defaultValue != 0.0f,
                juce::AudioParameterBoolAttributes()
                    .withLabel (spec.label)
                    .withStringFromValueFunction (spec.boolToText)
                    .withValueFromStringFunction (spec.textToBool)));
            break;

        case ParamSpec::integer:
            layout.add (std::make_unique<juce::AudioParameterInt> (
                parameterID, spec.name, static_cast<int> (spec.range.start),
                static_cast<int> (spec.range.end), static_cast<int> (spec.defaultValue),
                juce::AudioParameterIntAttributes()
                    .withLabel (spec.label)
                    .withStringFromValueFunction (spec.indexToText)
                    .withValueFromStringFunction (spec.textToIndex)));
            break;

        case ParamSpec::choice:
            layout.add (std::make_unique<juce::AudioParameterChoice> (
                parameterID, spec.name, spec.choices, static_cast<int> (spec.defaultValue),
                juce::AudioParameterChoiceAttributes()
                    .withLabel (spec.label)
                    .withStringFromValueFunction (spec.indexToText)
                    .withValueFromStringFunction (spec.textToIndex)));
            break;

        case ParamSpec::floating:
        default:
        {
            // The parameter keeps its own copy of the text function; hosts get the
            // whole text whatever length they ask for.
            auto toText = [textFunction = spec.valueToText] (float value, int)
            { return textFunction (value, 100); };

            layout.add (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
                parameterID, spec.name, spec.range, spec.defaultValue,
                juce::AudioProcessorValueTreeStateParameterAttributes()
                    .withLabel (spec.label)
                    .withStringFromValueFunction (std::move (toText))
                    .withValueFromStringFunction (spec.textToValue)
                    .withMeta (spec.isMetaParameter)
                    .withAutomatable (spec.isAutomatable)
                    .withDiscrete (spec.isDiscrete)
                    .withCategory (
                        static_cast<juce::AudioProcessorParameter::Category> (spec.category))));
            break;
        }
    }

    const juce::String id = spec.id;
    specs.emplace (id, std::move (spec));

    // Construction only: nothing processes audio yet, so no lock is needed.
    pendingIds.addIfNotAlreadyThere (id);
}

void ParameterManager::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto found = specs.find (parameterID);
    if (found == specs.end())
        return;

    const auto& spec = found->second;

    if (spec.callImmediately)
    {
        if (isDispatching.exchange (1) == 0)
        {
            if (spec.onChange)
                spec.onChange (newValue);
            isDispatching.exchange (0);
            return;
        }
        // The flag is taken: fall back to the queue so the change is not lost.
    }

    queue (parameterID);
}

void ParameterManager::queue (const juce::String& id)
{
    // The audio thread only try-locks, so holding the flag while retrying makes a
    // dispatch that slips in between skip instead of racing us. When the flag is
    // already taken (a dispatch is running, or another writer retries) we wait
    // for it to be free; the audio thread itself never waits on us.
    for (;;)
    {
        if (pendingLock.tryEnter())
            break;

        if (isDispatching.exchange (1) == 0)
        {
            const bool locked = pendingLock.tryEnter();
            isDispatching.exchange (0);
            if (locked)
                break;
        }

        std::this_thread::yield();
    }

    pendingIds.addIfNotAlreadyThere (id);
    pendingLock.exit();
}

void ParameterManager::dispatchPendingChanges()
{
    const juce::ScopedTryLock lock (pendingLock);
    if (!lock.isLocked())
        return;

    if (isDispatching.exchange (1) != 0)
        return;

    pendingIds.swapWith (dispatchingIds);

    for (const auto& id : dispatchingIds)
    {
        const auto found = specs.find (id);
        if (found == specs.end() || !found->second.onChange)
            continue;

        float value = 0.0f;
        if (valueTreeState != nullptr)
            if (auto* raw = valueTreeState->getRawParameterValue (id))
                value = raw->load();

        found->second.onChange (value);
    }

    dispatchingIds.clearQuick();
    isDispatching.exchange (0);
}

float ParameterManager::getParameterValue (const juce::String& id) const
{
    if (valueTreeState != nullptr)
        if (auto* raw = valueTreeState->getRawParameterValue (id))
            return raw->load();

    return 0.0f;
}

void ParameterManager::setParameterValue (const juce::String& id, float value)
{
    if (valueTreeState == nullptr)
        return;

    if (auto* parameter = valueTreeState->getParameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValue (range.convertTo0to1 (range.snapToLegalValue (value)));
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    }
}

const ParamSpec& ParameterManager::getParamSpec (const juce::String& id) const
{
    return specs.at (id);
}
