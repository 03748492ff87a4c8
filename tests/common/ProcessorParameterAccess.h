#pragma once

#include "TemplateEffectAudioProcessor.h"

#include <stdexcept>

/** The processor's parameter with the given id; throws when there is none. */
inline juce::RangedAudioParameter& parameterOf (TemplateEffectAudioProcessor& processor,
                                                const juce::String& id)
{
    auto* p = processor.parameterManager.valueTreeState->getParameter (id);
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

/** Sets a parameter from its unnormalised value, as a host would. */
inline void setParameterValue (TemplateEffectAudioProcessor& processor, const juce::String& id,
                               float value)
{
    auto& p = parameterOf (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}
