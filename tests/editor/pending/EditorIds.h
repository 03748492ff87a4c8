#pragma once

// Stand-in until the editor window's branch is merged; goes then.
#include <juce_data_structures/juce_data_structures.h>

extern const juce::Identifier COMPONENT_PARAM_ID;
