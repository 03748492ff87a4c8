#pragma once

#include "StoredTreeLimits.h"

#include <cstddef>

/** Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF. The
    framework's string code measures and copies such bytes inconsistently and writes
    past its buffers, so text from files and hosts is checked before it becomes a String. */
bool isWellFormedUtf8 (const char* text, size_t numBytes);

/** Every '&' starts one of the five named XML entities or a numeric reference to a
    Unicode scalar value, closed by ';'. The framework's XML parser reads past the end of
    the text on a reference that is cut short, and builds broken strings from a number
    that is no character. */
bool hasOnlySafeXmlEntities (const char* text, size_t numBytes);

/** How deep a stored tree may nest, the root counting as level 0. */
constexpr int maxTreeDepth = storedtree::maxDepth;

/** The text is one well-formed XML element, after an optional declaration, comments and
    whitespace, nesting at most maxLevels elements deep (the root being level 1), with at
    most maxAttributes attributes on any element and at most maxChildren child elements,
    comments and CDATA sections inside any one. It walks the text once, without recursion,
    so it can guard the framework's recursive parser. It is stricter than that parser (a
    raw '<' in an attribute value, a DOCTYPE or a space after '<' is refused), so wherever
    it passes over a '<' the parser does too. */
bool isBoundedXmlElement (const char* text, size_t numBytes, int maxLevels, int maxAttributes,
                          int maxChildren);
