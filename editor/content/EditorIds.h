#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Component property naming the parameter a control edits; the editor answers the
    host's parameter-under-mouse query from it. */
extern const juce::Identifier COMPONENT_PARAM_ID;

/** State property holding the editor's scale: window height / 644. */
extern const juce::Identifier scaleFactorPropertyId;

/** State property holding whether the tweak panel is open. */
extern const juce::Identifier advancedPanelPropertyId;
