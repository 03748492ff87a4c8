/*
 * Checks stored values for finite numbers, recursing through nested arrays and child trees, and
 * strips the properties that fail from a tree before it is used.
 */
#include "NumberChecks.h"

#include <cmath>
#include <limits>

bool holdsOnlyFiniteNumbers (const juce::var& value)
{
    if (value.isDouble())
        return std::isfinite (static_cast<double> (value));

    if (const auto* elements = value.getArray())
        for (const auto& element : *elements)
            if (!holdsOnlyFiniteNumbers (element))
                return false;

    return true;
}

void removeNonFiniteNumbers (juce::ValueTree tree)
{
    // Counts down, so removing a property only shifts indices already visited.
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName (i);
        if (!holdsOnlyFiniteNumbers (tree.getProperty (name)))
            tree.removeProperty (name, nullptr);
    }

    for (auto child : tree)
        removeNonFiniteNumbers (child);
}

bool readsAsFiniteFloat (const juce::var& value)
{
    const auto number = static_cast<double> (value);
    // For example, 1e39 is finite as a double but fails here, being beyond a float.
    return std::isfinite (number) &&
           std::abs (number) <= static_cast<double> (std::numeric_limits<float>::max());
}
