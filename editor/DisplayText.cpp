#include "DisplayText.h"

#include <limits>
#include <locale>
#include <stdexcept>

namespace DisplayText
{
namespace
{
// The C library's case mapping follows the process locale, which hosts often leave at "C",
// and "C" lowers only A to Z. A UTF-8 locale maps the letters of every script.
struct UnicodeCaseMapping
{
    UnicodeCaseMapping()
    {
        for (const auto* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", ".UTF-8"})
        {
            try
            {
                locale = std::locale (name);
                facet = &std::use_facet<std::ctype<wchar_t>> (locale);
                return;
            }
            catch (const std::runtime_error&)
            {
            }
        }
    }

    std::locale locale;
    const std::ctype<wchar_t>* facet = nullptr;
};
} // namespace

juce::String toLowerCase (const juce::String& text)
{
    static const UnicodeCaseMapping mapping;

    auto lowered = text.toLowerCase();

    if (mapping.facet == nullptr)
        return lowered;

    juce::String result;
    result.preallocateBytes (lowered.getNumBytesAsUTF8());

    for (auto character = lowered.getCharPointer(); !character.isEmpty();)
    {
        const auto code = character.getAndAdvance();

        // Where wchar_t is 16 bits, characters beyond it keep the framework's mapping.
        if (code <= (juce::juce_wchar) std::numeric_limits<wchar_t>::max())
            result += (juce::juce_wchar) mapping.facet->tolower ((wchar_t) code);
        else
            result += code;
    }

    return result;
}
} // namespace DisplayText
