#pragma once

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
