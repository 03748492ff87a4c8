#include "FallbackTypeface.h"

#include "DisplayText.h"

#include <algorithm>
#include <limits>
#include <map>

namespace
{
constexpr int ownFace = -1;
// A character folded into the letter before it, or an invisible one: no glyph, no room.
constexpr int noFace = -2;

// The framework's FreeType faces number their glyphs by character, below this; the glyphs of
// installed faces are told apart by the face's number above it.
constexpr int fallbackGlyphShift = 21;
constexpr int fallbackGlyphMask = (1 << fallbackGlyphShift) - 1;
constexpr int emptyGlyph = std::numeric_limits<int>::max();

constexpr size_t maximumInstalledFaces = 8;
constexpr juce::int64 largestFontFile = 64 * 1024 * 1024;

// Variation selectors, joiners and other format characters that are never drawn.
bool isInvisible (juce::juce_wchar c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0x034F ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Control characters and spaces keep our own face's look, whatever it is.
bool mayFallBack (juce::juce_wchar c)
{
    return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !juce::CharacterFunctions::isWhitespace (c);
}

/** The installed faces loaded so far, shared by every editor of the process, and which of
    them draws each character that has been asked for. They grow only: a face keeps its
    number for as long as the process runs. */
class InstalledFallbackFaces : private juce::DeletedAtShutdown
{
public:
    ~InstalledFallbackFaces() override { clearSingletonInstance(); }

    /** For each character, the number of the face that draws it, or ownFace when no
        installed face has it. */
    std::vector<int> facesFor (const std::vector<juce::juce_wchar>& characters)
    {
        const juce::ScopedLock locked (lock);
        resolve (characters);

        std::vector<int> result;
        for (const auto c : characters)
        {
            const auto found = chosen.find (c);
            result.push_back (found != chosen.end() ? found->second : ownFace);
        }
        return result;
    }

    juce::Typeface::Ptr getFace (int number, float& emHeight)
    {
        const juce::ScopedLock locked (lock);
        if (!juce::isPositiveAndBelow (number, static_cast<int> (faces.size())))
            return nullptr;

        const auto& face = faces[static_cast<size_t> (number)];
        emHeight = face.info.emHeight;
        return face.typeface;
    }

    JUCE_DECLARE_SINGLETON (InstalledFallbackFaces, false)

private:
    struct Face
    {
        juce::File file;
        juce::Typeface::Ptr typeface;
        SystemFonts::FaceInfo info;
    };

    // Faces are chosen for all of a text's new characters at once, the face that has the
    // most of them first, so that a name in one script is drawn in one face.
    void resolve (const std::vector<juce::juce_wchar>& characters)
    {
        std::vector<juce::juce_wchar> open;
        for (const auto c : characters)
            if (chosen.count (c) == 0 && std::find (open.begin(), open.end(), c) == open.end())
                open.push_back (c);

        if (open.empty())
            return;

        auto candidates = SystemFonts::findFacesFor (open);
        std::vector<bool> resolved (open.size(), false);

        for (;;)
        {
            int best = -1;
            int bestCount = 0;
            for (size_t k = 0; k < candidates.size(); ++k)
            {
                int count = 0;
                for (size_t i = 0; i < open.size(); ++i)
                    count += !resolved[i] && candidates[k].has[i] ? 1 : 0;

                if (count > bestCount)
                {
                    best = static_cast<int> (k);
                    bestCount = count;
                }
            }
            if (best < 0)
                break;

            auto& candidate = candidates[static_cast<size_t> (best)];
            std::fill (candidate.has.begin(), candidate.has.end(), false);

            const auto number = load (candidate.file);
            if (number < 0)
                continue;

            for (size_t i = 0; i < open.size(); ++i)
            {
                if (!resolved[i] &&
                    SystemFonts::contains (faces[static_cast<size_t> (number)].info.characters,
                                           open[i]))
                {
                    chosen[open[i]] = number;
                    resolved[i] = true;
                }
            }
        }

        // Asked once: a font installed later is seen by the next process.
        for (size_t i = 0; i < open.size(); ++i)
            if (!resolved[i])
                chosen[open[i]] = ownFace;
    }

    int load (const juce::File& file)
    {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].file == file)
                return static_cast<int> (i);

        if (faces.size() >= maximumInstalledFaces || file.getSize() > largestFontFile)
            return -1;

        juce::MemoryBlock data;
        if (!file.loadFileAsData (data))
            return -1;

        Face face{file, nullptr, SystemFonts::describeFontData (data.getData(), data.getSize())};
        if (face.info.characters.empty())
            return -1;

        face.typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (face.typeface == nullptr)
            return -1;

        faces.push_back (std::move (face));
        return static_cast<int> (faces.size() - 1);
    }

    juce::CriticalSection lock;
    std::vector<Face> faces;
    std::map<juce::juce_wchar, int> chosen;
};

JUCE_IMPLEMENT_SINGLETON (InstalledFallbackFaces)

/** What the installed faces the framework uses have, by family and style, found once. */
SystemFonts::FaceInfo describeInstalled (const juce::Typeface& face)
{
    static juce::CriticalSection lock;
    static std::map<juce::String, SystemFonts::FaceInfo> known;

    const juce::ScopedLock locked (lock);
    const auto key = face.getName() + "\n" + face.getStyle();
    const auto found = known.find (key);
    if (found != known.end())
        return found->second;

    return known[key] = SystemFonts::describeInstalledFace (face.getName(), face.getStyle());
}
} // namespace

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr ownTypeface,
                                    const SystemFonts::FaceInfo& ownInfo)
    // The framework's caches of laid-out texts and of glyphs know a font by its name, style
    // and height, not by its typeface: a name of its own keeps the face alone from ever
    // drawing what was laid out with fallback, or the other way round.
    : juce::Typeface (ownTypeface->getName() + " with fallback", ownTypeface->getStyle())
    , face (std::move (ownTypeface))
    , info (ownInfo)
{
}

juce::Typeface::Ptr FallbackTypeface::wrap (juce::Typeface::Ptr ownTypeface,
                                            const SystemFonts::FaceInfo& ownInfo)
{
    if (ownTypeface == nullptr || ownInfo.characters.empty() ||
        dynamic_cast<FallbackTypeface*> (ownTypeface.get()) != nullptr)
        return ownTypeface;

    return new FallbackTypeface (std::move (ownTypeface), ownInfo);
}

juce::Typeface::Ptr FallbackTypeface::withFallback (juce::Typeface::Ptr ownTypeface,
                                                    const void* fontData, size_t fontDataSize)
{
    return wrap (std::move (ownTypeface), SystemFonts::describeFontData (fontData, fontDataSize));
}

juce::Font FallbackTypeface::withFallback (const juce::Font& font)
{
    const auto ownTypeface = font.getTypefacePtr();
    if (ownTypeface == nullptr)
        return font;

    const auto wrapped = wrap (ownTypeface, describeInstalled (*ownTypeface));
    if (wrapped == ownTypeface)
        return font;

    return juce::Font (wrapped)
        .withHeight (font.getHeight())
        .withHorizontalScale (font.getHorizontalScale())
        .withExtraKerningFactor (font.getExtraKerningFactor());
}

void FallbackTypeface::prepare (const juce::Font& font, const juce::String& text)
{
    if (const auto* typeface = dynamic_cast<const FallbackTypeface*> (font.getTypefacePtr().get()))
        typeface->plan (text);
}

bool FallbackTypeface::hasOwn (juce::juce_wchar character) const
{
    return SystemFonts::contains (info.characters, character);
}

std::vector<FallbackTypeface::Slot> FallbackTypeface::plan (const juce::String& text) const
{
    std::vector<Slot> slots;
    bool composable = false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        composable =
            composable || (!slots.empty() && DisplayText::compose (slots.back().character, c) != 0);
        slots.push_back ({c, !hasOwn (c) && isInvisible (c) ? noFace : ownFace});
    }

    // A letter and its accents become the composed letter wherever some face has that.
    if (composable)
    {
        size_t base = 0;
        for (size_t i = 1; i < slots.size(); ++i)
        {
            if (slots[i].face == noFace)
                continue;

            const auto composed = DisplayText::compose (slots[base].character, slots[i].character);
            if (composed != 0 &&
                (hasOwn (composed) ||
                 InstalledFallbackFaces::getInstance()->facesFor ({composed})[0] != ownFace))
            {
                slots[base].character = composed;
                slots[i].face = noFace;
            }
            else
            {
                base = i;
            }
        }
    }

    const auto fallsBack = [this] (const Slot& slot)
    { return slot.face == ownFace && !hasOwn (slot.character) && mayFallBack (slot.character); };

    std::vector<juce::juce_wchar> missing;
    for (const auto& slot : slots)
        if (fallsBack (slot))
            missing.push_back (slot.character);

    if (missing.empty())
        return slots;

    // The faces come back in the order the characters were asked for.
    const auto faces = InstalledFallbackFaces::getInstance()->facesFor (missing);
    auto next = faces.begin();
    for (auto& slot : slots)
        if (fallsBack (slot))
            slot.face = *next++;

    return slots;
}

bool FallbackTypeface::ownFaceOnly (const std::vector<Slot>& slots)
{
    return std::all_of (slots.begin(), slots.end(),
                        [] (const Slot& slot) { return slot.face == ownFace; });
}

juce::Typeface::Ptr FallbackTypeface::installedFace (int number, float& scale) const
{
    float emHeight = 1.0f;
    auto installed = InstalledFallbackFaces::getInstance()->getFace (number, emHeight);
    scale = info.emHeight / emHeight;
    return installed;
}

float FallbackTypeface::getAscent() const
{
    return face->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return face->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return face->getHeightToPointsFactor();
}

bool FallbackTypeface::isHinted() const
{
    return face->isHinted();
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    const auto slots = plan (text);
    if (ownFaceOnly (slots))
        return face->getStringWidth (text);

    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    getGlyphPositions (text, glyphs, xOffsets);
    return xOffsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    const auto slots = plan (text);
    if (ownFaceOnly (slots))
    {
        face->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }

    // Each run of one face is laid out by that face, so that its own kerning applies.
    xOffsets.add (0.0f);
    float x = 0.0f;

    for (size_t start = 0; start < slots.size();)
    {
        const auto runFace = slots[start].face;
        auto end = start;
        juce::String run;
        while (end < slots.size() && (slots[end].face == runFace || slots[end].face == noFace))
        {
            if (slots[end].face != noFace)
                run += slots[end].character;
            ++end;
        }

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        float scale = 1.0f;

        if (runFace == ownFace)
        {
            face->getGlyphPositions (run, runGlyphs, runOffsets);
        }
        else if (runFace != noFace)
        {
            if (auto installed = installedFace (runFace, scale))
                installed->getGlyphPositions (run, runGlyphs, runOffsets);
        }

        const auto runStart = x;
        int drawn = 0;
        for (auto i = start; i < end; ++i)
        {
            if (slots[i].face == noFace || drawn >= runGlyphs.size())
            {
                glyphs.add (emptyGlyph);
                xOffsets.add (x);
                continue;
            }

            const auto glyph = runGlyphs[drawn];
            if (runFace == ownFace)
                glyphs.add (glyph);
            else if (juce::isPositiveAndBelow (glyph, fallbackGlyphMask + 1))
                glyphs.add (((runFace + 1) << fallbackGlyphShift) | glyph);
            else
                glyphs.add (emptyGlyph);

            ++drawn;
            x = runStart + runOffsets[drawn] * scale;
            xOffsets.add (x);
        }

        start = end;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (glyphNumber == emptyGlyph)
        return false;

    if (glyphNumber <= fallbackGlyphMask)
        return face->getOutlineForGlyph (glyphNumber, path);

    float scale = 1.0f;
    const auto installed = installedFace ((glyphNumber >> fallbackGlyphShift) - 1, scale);
    if (installed == nullptr ||
        !installed->getOutlineForGlyph (glyphNumber & fallbackGlyphMask, path))
        return false;

    path.applyTransform (juce::AffineTransform::scale (scale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber,
                                                         const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    if (glyphNumber == emptyGlyph)
        return nullptr;

    if (glyphNumber <= fallbackGlyphMask)
        return face->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    float scale = 1.0f;
    const auto installed = installedFace ((glyphNumber >> fallbackGlyphShift) - 1, scale);
    if (installed == nullptr)
        return nullptr;

    return installed->getEdgeTableForGlyph (
        glyphNumber & fallbackGlyphMask,
        juce::AffineTransform::scale (scale).followedBy (transform), fontHeight * scale);
}
