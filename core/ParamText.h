#pragma once

#include <juce_core/juce_core.h>

/** The text forms shared by the parameters' value-to-text and text-to-value functions. */
namespace ParamText
{
/** Nearest integer, halves to the even neighbour, by the 1.5 * 2^52 bit trick. */
int roundHalfEven (float value);

/** N: the rounded value in decimal. */
juce::String wholeNumber (float value);

/** D1: fixed point with one decimal. */
juce::String oneDecimal (double value);

/** The first choice whose index + 0.5 lies above the value. */
juce::String choiceText (const juce::StringArray& choices, float value);

/** Index of the choice that equals the whole text, 0 when none does. */
float choiceIndex (const juce::StringArray& choices, const juce::String& text);

/** "OFF" below 0.5, else "ON". */
juce::String switchText (float value);

/** Exactly "ON" gives 1, anything else 0. */
float switchValue (const juce::String& text);

/** The number at the start of the text; units are not read. A text without a finite
    number gives 0. */
float leadingNumber (const juce::String& text);

/** A frequency: the number at the start of the text, in thousands when a k or kHz suffix
    (any case, spaces allowed before it and after it) ends the text, so that "12.5kHz"
    reads back as the 12500 it shows. Any other text reads as leadingNumber does. */
float frequencyValue (const juce::String& text);
} // namespace ParamText
