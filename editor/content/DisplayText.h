#pragma once

#include <juce_core/juce_core.h>

namespace DisplayText
{
/** The text in lower case, as the editor shows preset and category names. Letters of every
    script are lowered, whatever locale the host left the process in. */
juce::String toLowerCase (const juce::String& text);

/** The one character that the base followed by the combining mark stands for (Unicode's
    canonical composition, as in NFC), or 0 when there is none: "e" and U+0301 give U+00E9. */
juce::juce_wchar compose (juce::juce_wchar base, juce::juce_wchar mark);
} // namespace DisplayText
