#include "ParamText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ParamText
{
int roundHalfEven (float value)
{
    // Adding 1.5 * 2^52 leaves the rounded integer in the low mantissa bits,
    // with the FPU's round-to-nearest-even deciding halves.
    const double shifted = static_cast<double> (value) + 6755399441055744.0;
    std::uint64_t bits = 0;
    std::memcpy (&bits, &shifted, sizeof (bits));
    return static_cast<int> (static_cast<std::uint32_t> (bits & 0xffffffffu));
}

juce::String wholeNumber (float value)
{
    return juce::String (roundHalfEven (value));
}

juce::String oneDecimal (double value)
{
    return juce::String (value, 1);
}

juce::String choiceText (const juce::StringArray& choices, float value)
{
    for (int i = 0; i < choices.size(); ++i)
        if (static_cast<float> (i) + 0.5f > value)
            return choices[i];

    return choices.isEmpty() ? juce::String() : choices[choices.size() - 1];
}

float choiceIndex (const juce::StringArray& choices, const juce::String& text)
{
    const int index = choices.indexOf (text, false);
    return index < 0 ? 0.0f : static_cast<float> (index);
}

juce::String switchText (float value)
{
    return value < 0.5f ? "OFF" : "ON";
}

float switchValue (const juce::String& text)
{
    return text == "ON" ? 1.0f : 0.0f;
}

float leadingNumber (const juce::String& text)
{
    // The framework reads "nan", "inf" and overflowing exponents as numbers; none of them
    // may reach a parameter, not even as the end of its range.
    const float value = text.getFloatValue();
    return std::isfinite (value) ? value : 0.0f;
}

namespace
{
bool isKilohertzSuffix (juce::String::CharPointerType rest)
{
    const auto lower = [&rest] { return juce::CharacterFunctions::toLowerCase (*rest); };

    rest = rest.findEndOfWhitespace();
    if (lower() != 'k')
        return false;

    ++rest;
    if (lower() == 'h')
    {
        ++rest;
        if (lower() != 'z')
            return false;
        ++rest;
    }

    return rest.findEndOfWhitespace().isEmpty();
}
} // namespace

float frequencyValue (const juce::String& text)
{
    // The same reader as leadingNumber, which also says where the number ends.
    auto rest = text.getCharPointer();
    const double number = juce::CharacterFunctions::readDoubleValue (rest);

    // NaN, infinities and numbers beyond a float count as no number.
    constexpr double largest = std::numeric_limits<float>::max();
    if (!(std::abs (number) <= largest))
        return 0.0f;

    if (!isKilohertzSuffix (rest))
        return static_cast<float> (number);

    // In hertz the number may outgrow a float; the range clamps it anyway.
    return static_cast<float> (juce::jlimit (-largest, largest, number * 1000.0));
}
} // namespace ParamText
