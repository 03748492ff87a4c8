#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** False for a double that is NaN or infinite, and for an array that holds one at any
    depth; true for every other value. Text is not judged here: whether it is a number
    depends on who reads it. */
bool holdsOnlyFiniteNumbers (const juce::var& value);

/** Removes every property that fails holdsOnlyFiniteNumbers from the tree and from all
    trees below it, so that it reads as missing. The framework writes a double as text
    through an int cast, which is undefined for a NaN. */
void removeNonFiniteNumbers (juce::ValueTree tree);

/** True when the value read as a number (a text is parsed as the framework parses it)
    is finite and within the range of a 32-bit float. */
bool readsAsFiniteFloat (const juce::var& value);
