#include "ParameterManager.h"

#include "ParamText.h"

#include <cmath>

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

    numSlots = 0;
    slots = std::make_unique<Slot[]> (static_cast<size_t> (specList.size()));
    for (const auto& spec : specList)
    {
        if (findSlot (spec.id) != nullptr)
            continue;

        auto& slot = slots[numSlots++];
        slot.id = spec.id;
        slot.parameter = valueTreeState->getParameter (spec.id);
        if (auto* raw = valueTreeState->getRawParameterValue (spec.id))
            slot.lastFiniteValue = raw->load();
    }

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
    changesWaiting.store (true, std::memory_order_relaxed);
}

void ParameterManager::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto found = specs.find (parameterID);
    auto* slot = findSlot (parameterID);
    if (found == specs.end() || slot == nullptr)
        return;

    if (!std::isfinite (newValue))
    {
        refuseNonFinite (*slot);
        return;
    }
    slot->lastFiniteValue = newValue;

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

    queue (*slot);
}

void ParameterManager::refuseNonFinite (Slot& slot)
{
    // The framework's clamp lets NaN through to the parameter's stored value. Putting the
    // last finite value back brings this listener round again with it, which queues it.
    if (slot.parameter == nullptr)
        return;

    const float normalised = slot.parameter->convertTo0to1 (slot.lastFiniteValue);
    // A range that cannot map the value back would only bring us here again.
    if (std::isfinite (slot.parameter->convertFrom0to1 (normalised)))
        slot.parameter->setValue (normalised);
}

ParameterManager::Slot* ParameterManager::findSlot (const juce::String& id) const
{
    for (size_t i = 0; i < numSlots; ++i)
        if (slots[i].id == id)
            return &slots[i];

    return nullptr;
}

void ParameterManager::queue (Slot& slot)
{
    // Writers run on any thread, the host's audio thread among them, so none may wait:
    // when the lock is taken the change is flagged for the dispatch to collect instead.
    if (pendingLock.tryEnter())
    {
        pendingIds.addIfNotAlreadyThere (slot.id);
        changesWaiting.store (true, std::memory_order_release);
        pendingLock.exit();
        return;
    }

    slot.pending.store (true, std::memory_order_release);
    changesWaiting.store (true, std::memory_order_release);
}

void ParameterManager::dispatchPendingChanges()
{
    // Most blocks find nothing written since the last dispatch: one load instead of the
    // lock and a pass over every parameter.
    if (!changesWaiting.load (std::memory_order_acquire))
        return;

    const juce::ScopedTryLock lock (pendingLock);
    if (!lock.isLocked())
        return;

    if (isDispatching.exchange (1) != 0)
        return;

    // Cleared before the collecting, so a change written from here on marks it again and
    // is taken by this dispatch or the next.
    changesWaiting.exchange (false, std::memory_order_acq_rel);
    pendingIds.swapWith (dispatchingIds);

    // After the queued ids, so those keep their order; the storage holds every id already.
    // A plain load first: a locked exchange on every slot every block shows in small blocks.
    for (size_t i = 0; i < numSlots; ++i)
        if (slots[i].pending.load (std::memory_order_relaxed) &&
            slots[i].pending.exchange (false, std::memory_order_acq_rel))
            dispatchingIds.addIfNotAlreadyThere (slots[i].id);

    for (const auto& id : dispatchingIds)
    {
        const auto found = specs.find (id);
        if (found == specs.end() || !found->second.onChange)
            continue;

        float value = 0.0f;
        if (valueTreeState != nullptr)
            if (auto* raw = valueTreeState->getRawParameterValue (id))
                value = raw->load();

        // Seen only between the framework storing a NaN and our listener putting the last
        // finite value back, which queues the id again.
        if (std::isfinite (value))
            found->second.onChange (value);
    }

    dispatchingIds.clearQuick();
    isDispatching.exchange (0);
}

float ParameterManager::getParameterValue (const juce::String& id) const
{
    if (valueTreeState != nullptr)
        if (auto* raw = valueTreeState->getRawParameterValue (id))
        {
            const float value = raw->load();
            if (std::isfinite (value))
                return value;
            if (const auto* slot = findSlot (id))
                return slot->lastFiniteValue;
        }

    return 0.0f;
}

void ParameterManager::setParameterValue (const juce::String& id, float value)
{
    if (valueTreeState == nullptr || !std::isfinite (value))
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
