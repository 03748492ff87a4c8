/*
 * Answers the editor's font questions on Linux and BSD by asking fontconfig which files hold a
 * face and FreeType which characters and metrics that face has; elsewhere every answer is empty.
 * describe turns an opened FreeType face into a FaceInfo, folding its Unicode map into sorted
 * ranges. describeFontData (bytes in memory) and describeInstalledFace (family and style name)
 * each open a face and pass it there. findFacesFor works on its own, ranking installed files for a
 * list of characters. Each FreeType user opens and closes its own library, so this code keeps
 * nothing between calls.
 */
#include "SystemFonts.h"

#include <algorithm>
#include <tuple>

#if JUCE_LINUX || JUCE_BSD
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace SystemFonts
{
// Finds the last range that starts at or below the character, then checks the character is not
// past that range's end; this needs the set sorted and disjoint. With ranges 65–90 and 97–122, 100
// falls in the second, while 93 lands after the first's end and is not contained. An empty set
// gives false.
bool contains (const CharacterSet& set, juce::juce_wchar character)
{
    const auto after = std::upper_bound (set.begin(), set.end(), character,
                                         [] (juce::juce_wchar c, const CharacterRange& range)
                                         { return c < range.first; });
    return after != set.begin() && character <= std::prev (after)->last;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Owns a FreeType library for one call; a failed init leaves it null, and each user checks for
// that before opening a face.
struct FreeTypeLibrary
{
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType (&library) != 0)
            library = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (library != nullptr)
            FT_Done_FreeType (library);
    }
    FT_Library library = nullptr;
};

// Owns one FreeType face. Wherever both are used it is declared after the library, so it is
// destroyed first, as FreeType needs a face released before its library.
struct FreeTypeFace
{
    ~FreeTypeFace()
    {
        if (face != nullptr)
            FT_Done_Face (face);
    }
    FT_Face face = nullptr;
};

// The framework draws a character with the glyph that the face's Unicode map gives it, and
// with glyph 0, the empty box, when the map has none: these are the characters it draws.
FaceInfo describe (FT_Face face)
{
    FaceInfo info;
    // With no face or no Unicode map the info stays at no characters and an em of 1.
    if (face == nullptr || FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
        return info;

    // The framework scales every face so that its ascender to descender spans 1.
    if (const auto lineHeight = face->ascender - face->descender; lineHeight > 0)
        info.emHeight = static_cast<float> (face->units_per_EM) / static_cast<float> (lineHeight);

    auto& set = info.characters;
    FT_UInt glyph = 0;
    // FreeType walks the Unicode map in rising code order and gives glyph 0 once it is done, so
    // consecutive codes extend the last range and the set comes out sorted: codes 65, 66, 67, 70
    // give 65–67 and 70–70.
    for (auto code = FT_Get_First_Char (face, &glyph); glyph != 0;
         code = FT_Get_Next_Char (face, code, &glyph))
    {
        const auto c = static_cast<juce::juce_wchar> (code);
        if (!set.empty() && set.back().last + 1 == c)
            set.back().last = c;
        else
            set.push_back ({c, c});
    }
    return info;
}

juce::String patternString (FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    return FcPatternGetString (pattern, object, 0, &value) == FcResultMatch
               ? juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (value)))
               : juce::String();
}

bool patternFlag (FcPattern* pattern, const char* object, bool otherwise)
{
    FcBool value = FcFalse;
    return FcPatternGetBool (pattern, object, 0, &value) == FcResultMatch ? value == FcTrue
                                                                          : otherwise;
}

int patternInt (FcPattern* pattern, const char* object)
{
    int value = 0;
    return FcPatternGetInteger (pattern, object, 0, &value) == FcResultMatch ? value : 0;
}
} // namespace

// FreeType reads the bytes in place; the face is closed before returning, so they need only live
// for the call.
FaceInfo describeFontData (const void* data, size_t size)
{
    FreeTypeLibrary freeType;
    FreeTypeFace face;
    if (freeType.library == nullptr ||
        FT_New_Memory_Face (freeType.library, static_cast<const FT_Byte*> (data),
                            static_cast<FT_Long> (size), 0, &face.face) != 0)
        return {};

    return describe (face.face);
}

FaceInfo describeInstalledFace (const juce::String& family, const juce::String& style)
{
    auto* pattern = FcPatternCreate();
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
    FcPatternAddString (pattern, FC_STYLE, reinterpret_cast<const FcChar8*> (style.toRawUTF8()));
    auto* objects = FcObjectSetBuild (FC_FILE, FC_INDEX, nullptr);
    auto* fonts = FcFontList (nullptr, pattern, objects);
    FcObjectSetDestroy (objects);
    FcPatternDestroy (pattern);

    // The framework reads only these kinds of file, and takes the first of equal names in
    // face and path order.
    struct Found
    {
        int index;
        juce::String path;
    };
    std::vector<Found> found;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        const auto path = patternString (fonts->fonts[i], FC_FILE);
        if (juce::File (path).hasFileExtension ("ttf;pfb;pcf;otf"))
            found.push_back ({patternInt (fonts->fonts[i], FC_INDEX), path});
    }
    if (fonts != nullptr)
        FcFontSetDestroy (fonts);

    // Sorting by face index, then path, puts first faces ahead: any file's index 0 comes before
    // any index 1, and equal indices go in path order.
    std::sort (found.begin(), found.end(),
               [] (const Found& a, const Found& b)
               { return std::tie (a.index, a.path) < std::tie (b.index, b.path); });

    FreeTypeLibrary freeType;
    for (const auto& font : found)
    {
        FreeTypeFace face;
        // Each listed face is opened and kept only if its own names match, the family exactly and
        // the style ignoring case; the first match is described, and if none opens or matches the
        // info is empty.
        if (freeType.library != nullptr &&
            FT_New_Face (freeType.library, font.path.toRawUTF8(), font.index, &face.face) == 0 &&
            family == juce::String (juce::CharPointer_UTF8 (face.face->family_name)) &&
            style.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (face.face->style_name))))
            return describe (face.face);
    }
    return {};
}

std::vector<Candidate> findFacesFor (const std::vector<juce::juce_wchar>& characters)
{
    auto* wanted = FcCharSetCreate();
    for (const auto c : characters)
        FcCharSetAddChar (wanted, static_cast<FcChar32> (c));

    auto* pattern = FcNameParse (reinterpret_cast<const FcChar8*> ("sans-serif"));
    FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
    FcCharSetDestroy (wanted);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    FcResult result = FcResultNoMatch;
    // With trimming off, fontconfig returns every matching face in rank order rather than only
    // those that add new characters.
    auto* sorted = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy (pattern);

    std::vector<Candidate> candidates;
    for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i)
    {
        auto* font = sorted->fonts[i];
        FcCharSet* has = nullptr;
        // The framework loads a file's first face from memory, as outlines.
        if (patternInt (font, FC_INDEX) != 0 || !patternFlag (font, FC_OUTLINE, false) ||
            patternFlag (font, FC_COLOR, false) ||
            FcPatternGetCharSet (font, FC_CHARSET, 0, &has) != FcResultMatch)
            continue;

        // The flags follow the order of the characters asked about, so has[i] answers
        // characters[i]; a face with no flag set, or whose file is missing, is dropped, and the
        // rest keep fontconfig's order.
        Candidate candidate{juce::File (patternString (font, FC_FILE)), {}};
        for (const auto c : characters)
            candidate.has.push_back (FcCharSetHasChar (has, static_cast<FcChar32> (c)) == FcTrue);

        if (std::find (candidate.has.begin(), candidate.has.end(), true) != candidate.has.end() &&
            candidate.file.existsAsFile())
            candidates.push_back (std::move (candidate));
    }
    if (sorted != nullptr)
        FcFontSetDestroy (sorted);

    return candidates;
}
#else
// Without fontconfig and FreeType: no characters, an em of 1 and no candidates.
FaceInfo describeFontData (const void*, size_t)
{
    return {};
}

FaceInfo describeInstalledFace (const juce::String&, const juce::String&)
{
    return {};
}

std::vector<Candidate> findFacesFor (const std::vector<juce::juce_wchar>&)
{
    return {};
}
#endif
} // namespace SystemFonts
