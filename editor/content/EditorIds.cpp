#include "EditorIds.h"

const juce::Identifier COMPONENT_PARAM_ID ("COMPONENT_PARAM_ID");
const juce::Identifier scaleFactorPropertyId ("scale_fac_id");
const juce::Identifier advancedPanelPropertyId ("adv_panel");
