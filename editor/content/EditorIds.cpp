/*
 * Defines the identifiers declared in EditorIds.h, two of them named after statekeys constants.
 */
#include "EditorIds.h"

#include "StateKeys.h"

const juce::Identifier COMPONENT_PARAM_ID ("COMPONENT_PARAM_ID");
const juce::Identifier scaleFactorPropertyId (statekeys::editorScale);
const juce::Identifier advancedPanelPropertyId (statekeys::advancedPanel);
