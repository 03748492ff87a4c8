#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the editor asks of the fonts installed on the system, so that a name in a script the
    editor's own fonts lack can be drawn with an installed face that has it. Only Linux answers,
    through fontconfig and FreeType; elsewhere every answer is empty, and texts are drawn with
    the editor's fonts alone. */
namespace SystemFonts
{
/** Characters first to last, both included. */
struct CharacterRange
{
    juce::juce_wchar first, last;
};

/** Sorted, disjoint ranges of characters. */
using CharacterSet = std::vector<CharacterRange>;

bool contains (const CharacterSet& set, juce::juce_wchar character);

/** What the framework draws with a face. */
struct FaceInfo
{
    /** The characters that the face maps to a glyph of its own; the framework draws any other
        with the face's empty box. */
    CharacterSet characters;
    /** The em's size in the framework's units for the face, where the face's ascent plus
        descent is 1. */
    float emHeight = 1.0f;
};

/** The first face of the font file in memory. No characters where the platform cannot tell,
    or when the face has no Unicode character map. */
FaceInfo describeFontData (const void* data, size_t size);

/** The installed face that the framework finds by this family and style name; no characters
    when there is none. */
FaceInfo describeInstalledFace (const juce::String& family, const juce::String& style);

/** An installed font file whose first face draws some of the characters with outlines. */
struct Candidate
{
    juce::File file;
    /** For each character asked about, whether this face has it. */
    std::vector<bool> has;
};

/** Installed faces that have some of the characters, the system's preferred sans-serif
    faces for them first. Colour and bitmap-only faces are left out: the framework draws
    outlines only. */
std::vector<Candidate> findFacesFor (const std::vector<juce::juce_wchar>& characters);
} // namespace SystemFonts
