#pragma once

#include "OxalAnimations.h"

#include <juce_core/juce_core.h>

/** The text of an animation compiled into the plug-in, or an empty text. */
inline juce::String embeddedAnimation (const juce::String& name)
{
    int size = 0;
    const auto* data = OxalAnimations::getNamedResource ((name + "_json").toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}
