#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

/** Every help text of the editor, by control key, in UTF-8. Built when the module loads
    and only read afterwards. */
extern const std::map<std::string, std::string> tooltipTexts;

/** The help text of a key, or the empty text for a key that is not in the table. */
juce::String getTooltipText (const std::string& key);
