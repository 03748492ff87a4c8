#include "TemplateEffectAudioProcessor.h"

#include "AppDataLocation.h"

#include <cmath>

namespace
{
const juce::Identifier advPanelId ("adv_panel");
const juce::Identifier scaleFactorId ("scale_fac_id");
constexpr float defaultEditorScale = 0.93f;

bool isOurState (const juce::XmlElement* xml, const juce::String& stateType)
{
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (stateType);
}

// A parameter whose stored value is not a finite number keeps its current value:
// without its child the framework leaves it alone, where a NaN would reach the DSP.
juce::ValueTree withoutNonFiniteValues (juce::ValueTree tree)
{
    static const juce::Identifier valueId ("value");

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasProperty (valueId)
            && ! std::isfinite (static_cast<float> (child.getProperty (valueId))))
            tree.removeChild (i, nullptr);
    }

    return tree;
}
} // namespace

juce::File TemplateEffectAudioProcessor::getPresetFolder() const
{
    return getSharedAppDataFolder().getChildFile ("MOLT Audio/presets/OXAL-2");
}

void TemplateEffectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The framework copies parameter values into the tree on a timer; flush them now
    // so the saved state holds the latest moves.
    parameterManager.valueTreeState->copyState();

    auto state = parameterManager.valueTreeState->state;
    const bool panelOpen = state.getProperty (advPanelId, false);

    // A preset always opens with the tweak panel closed; host state keeps the truth.
    if (presetManager != nullptr && presetManager->isSaving())
        state.setProperty (advPanelId, false, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    if (presetManager != nullptr && presetManager->isSaving())
        state.setProperty (advPanelId, panelOpen, nullptr);
}

void TemplateEffectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (isOurState (xml.get(), stateType))
        parameterManager.valueTreeState->replaceState (
            withoutNonFiniteValues (juce::ValueTree::fromXml (*xml)));
}

void TemplateEffectAudioProcessor::applyPresetData (const void* data, int sizeInBytes)
{
    auto& state = parameterManager.valueTreeState->state;
    const auto scale = static_cast<float> (static_cast<double> (state.getProperty (scaleFactorId, 0.0)));
    const bool helpOn = state.getProperty (juce::Identifier (helpPropertyId), false);
    const float oversampling = parameterManager.getParameterValue (oversampleSpec.id);

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (isOurState (xml.get(), stateType))
        parameterManager.valueTreeState->replaceState (
            withoutNonFiniteValues (juce::ValueTree::fromXml (*xml)));

    // A preset never changes the editor's scale, the tooltips or the oversampling.
    parameterManager.setParameterValue (oversampleSpec.id, oversampling);
    auto& newState = parameterManager.valueTreeState->state;
    newState.setProperty (scaleFactorId, static_cast<double> (scale), nullptr);
    newState.setProperty (juce::Identifier (helpPropertyId), helpOn, nullptr);
}

void TemplateEffectAudioProcessor::loadDefaultState()
{
    juce::ValueTree savedDefault;
    {
        const juce::ScopedReadLock readHold (preferences.lock);
        savedDefault = preferences.tree.getChildWithName (juce::Identifier (stateType));
    }

    if (! savedDefault.isValid())
        return;

    auto& state = parameterManager.valueTreeState->state;
    state.copyPropertiesAndChildrenFrom (withoutNonFiniteValues (savedDefault.createCopy()), nullptr);
    state.setProperty (scaleFactorId, static_cast<double> (defaultEditorScale), nullptr);
}

void TemplateEffectAudioProcessor::saveDefaultState()
{
    juce::ValueTree savedDefault;
    {
        const juce::ScopedReadLock readHold (preferences.lock);
        savedDefault = preferences.tree.getChildWithName (juce::Identifier (stateType));
    }

    preferences.tree.removeChild (savedDefault, nullptr);
    preferences.tree.appendChild (parameterManager.valueTreeState->state.createCopy(), nullptr);
}
