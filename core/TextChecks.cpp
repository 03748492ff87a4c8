/*
 * Three byte-level checks for raw text before it becomes a string or reaches an XML parser: strict
 * UTF-8 decoding, entity references limited to the five named ones and numeric Unicode scalar
 * values, and a single pass that bounds element nesting, attributes and children. Each takes a
 * pointer and a byte count, returns false at the first breach, and shares no state with the
 * others, so they can run in any order.
 */
#include "TextChecks.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

bool isWellFormedUtf8 (const char* text, size_t numBytes)
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    const auto isContinuation = [] (unsigned char c) { return (c & 0xc0) == 0x80; };

    for (size_t i = 0; i < numBytes;)
    {
        const unsigned char c = s[i];
        size_t extra = 0;
        // The allowed range of the first continuation byte, narrowed after E0, ED, F0 and F4 to
        // shut out overlong forms, surrogates and code points past U+10FFFF; E0 80 80 is refused
        // because E0 needs A0 to BF next.
        unsigned char low = 0x80, high = 0xbf;

        // Lead bytes 80 to C1 and F5 to FF reach the final else: a continuation byte cannot start
        // a sequence, and C0 or C1 only ever start overlong forms.
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        // The whole sequence must fit; a three-byte lead two bytes from the end gives i + 2 ==
        // numBytes and is refused as cut short.
        if (i + extra >= numBytes)
            return false;
        // The narrowed range lies inside 80 to BF, so this also proves the first byte is a
        // continuation; later bytes only need the 10xxxxxx pattern.
        if (extra > 0 && (s[i + 1] < low || s[i + 1] > high))
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (!isContinuation (s[i + k]))
                return false;

        i += extra + 1;
    }

    return true;
}

bool hasOnlySafeXmlEntities (const char* text, size_t numBytes)
{
    // Compares case-insensitively against a lowercase word and fails rather than read past
    // numBytes, so "&AMP;" passes.
    const auto startsWithIgnoringCase = [&] (size_t at, const char* word)
    {
        for (size_t k = 0; word[k] != 0; ++k)
            if (at + k >= numBytes ||
                std::tolower (static_cast<unsigned char> (text[at + k])) != word[k])
                return false;
        return true;
    };

    for (size_t i = 0; i < numBytes; ++i)
    {
        if (text[i] != '&')
            continue;

        const auto start = i + 1;
        bool named = false;
        for (const char* word : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            named = named || startsWithIgnoringCase (start, word);
        if (named)
            continue;

        if (start >= numBytes || text[start] != '#')
            return false;

        const bool hex = start + 1 < numBytes && (text[start + 1] == 'x' || text[start + 1] == 'X');
        const int base = hex ? 16 : 10;
        // Six hex or seven decimal digits reach U+10FFFF and keep code from overflowing; leading
        // zeros count, so "&#x0000041;" is refused.
        const size_t maxDigits = hex ? 6 : 7;
        size_t pos = start + (hex ? 2 : 1);
        unsigned long code = 0;
        size_t digits = 0;

        for (; pos < numBytes && text[pos] != ';'; ++pos, ++digits)
        {
            const int c = std::tolower (static_cast<unsigned char> (text[pos]));
            const int digit = (c >= '0' && c <= '9')          ? c - '0'
                              : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                              : -1;
            if (digit < 0 || digits >= maxDigits)
                return false;
            code = code * static_cast<unsigned long> (base) + static_cast<unsigned long> (digit);
        }

        // Zero and surrogates are no scalar values; "&#;" fails for having no digits and "&#65" at
        // the very end fails for lacking its ';'.
        const bool scalar = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        if (pos >= numBytes || digits == 0 || !scalar)
            return false;

        // Leaves i on the ';', which the loop's increment steps past.
        i = pos;
    }

    return true;
}

namespace
{
// Only the spaces and name characters that the framework's XML parser reads the same way.
bool isXmlSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isXmlNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}
} // namespace

bool isBoundedXmlElement (const char* text, size_t numBytes, int maxLevels, int maxAttributes,
                          int maxChildren)
{
    size_t i = 0;
    int depth = 0;
    // Children met so far inside each open element, by its level.
    std::vector<int> children (static_cast<size_t> (maxLevels) + 1, 0);
    // The root is counted by no parent; any other tag, comment or CDATA adds to the element open
    // at the current depth.
    const auto addChild = [&] { return depth == 0 || ++children[(size_t) depth] <= maxChildren; };

    const auto startsHere = [&] (const char* word)
    {
        for (size_t k = 0; word[k] != 0; ++k)
            if (i + k >= numBytes || text[i + k] != word[k])
                return false;
        return true;
    };
    const auto skipPast = [&] (const char* word)
    {
        const auto length = std::strlen (word);
        for (; i + length <= numBytes; ++i)
            if (std::memcmp (text + i, word, length) == 0)
            {
                i += length;
                return true;
            }
        return false;
    };
    const auto skipSpace = [&]
    {
        while (i < numBytes && isXmlSpace (text[i]))
            ++i;
    };
    const auto skipName = [&]
    {
        const auto start = i;
        while (i < numBytes && isXmlNameChar (text[i]))
            ++i;
        return i > start;
    };
    const auto skipAttributeValue = [&]
    {
        if (i >= numBytes || (text[i] != '"' && text[i] != '\''))
            return false;

        const auto quote = text[i++];
        for (; i < numBytes && text[i] != quote; ++i)
            if (text[i] == '<')
                return false;

        // True only when the closing quote was found, stepping past it.
        return i++ < numBytes;
    };

    for (;;)
    {
        skipSpace();

        if (startsHere ("<!--"))
            i += 4;
        else if (startsHere ("<?"))
            i += 2;
        else
            break;

        // After the prefix, text[i - 1] is '-' for a comment and '?' for a declaration or
        // processing instruction.
        if (!skipPast (text[i - 1] == '-' ? "-->" : "?>"))
            return false;
    }

    // At each turn, i is at a '<' inside the root element or at the root's own.
    while (i < numBytes && text[i] == '<')
    {
        // Closing tags are not children; every other '<' counts before its kind is known.
        if (!startsHere ("</") && !addChild())
            return false;

        if (startsHere ("<!--") && depth > 0)
        {
            i += 4;
            if (!skipPast ("-->"))
                return false;
        }
        else if (startsHere ("<![CDATA[") && depth > 0)
        {
            i += 9;
            if (!skipPast ("]]>"))
                return false;
        }
        else if (startsHere ("</"))
        {
            i += 2;
            if (depth == 0 || !skipName())
                return false;

            skipSpace();
            if (!startsHere (">"))
                return false;

            ++i;
            // Closing the root ends the check; whatever follows it is not examined.
            if (--depth == 0)
                return true;
        }
        else
        {
            ++i;
            if (!skipName())
                return false;

            for (int attributes = 0;; ++attributes)
            {
                skipSpace();

                if (startsHere ("/>"))
                {
                    i += 2;
                    break;
                }

                if (startsHere (">"))
                {
                    ++i;
                    if (++depth > maxLevels)
                        return false;
                    // Resets the count that an earlier sibling at this level left behind.
                    children[(size_t) depth] = 0;
                    break;
                }

                if (attributes == maxAttributes || !skipName())
                    return false;

                skipSpace();
                if (!startsHere ("="))
                    return false;

                ++i;
                skipSpace();
                if (!skipAttributeValue())
                    return false;
            }

            // A self-closing root such as "<a/>" is the whole element.
            if (depth == 0)
                return true;
        }

        // Skips character data; running out of text with the root still open ends the loop and
        // fails.
        while (i < numBytes && text[i] != '<')
            ++i;
    }

    return false;
}
