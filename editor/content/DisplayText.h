#pragma once

#include <juce_core/juce_core.h>

namespace DisplayText
{
/** The text in lower case, as the editor shows preset and category names. Letters of every
    script are lowered, whatever locale the host left the process in. */
juce::String toLowerCase (const juce::String& text);
} // namespace DisplayText
