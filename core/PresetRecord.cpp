/*
 * Builds preset records, whose name always comes from the file: the file name without its
 * extension, or "Default Preset" when the record has no file. Also defines the two orders the
 * preset maps sort by: case-sensitive text order for names, and a category order that puts "All",
 * "Factory Presets" and "User" first.
 */
#include "PresetRecord.h"

namespace
{
const juce::Identifier defaultPresetId ("Default Preset");

// Only the three fixed categories get ranks 0 to 2. Every other name gets 3, so it sorts after
// them.
int categoryRank (const juce::Identifier& name)
{
    static const juce::Identifier all ("All"), factory ("Factory Presets"), user ("User");

    if (name == all)
        return 0;
    if (name == factory)
        return 1;
    if (name == user)
        return 2;
    return 3;
}

// An empty path gives the Default name. Otherwise the extension is dropped, so "Warm.preset"
// becomes "Warm".
juce::Identifier nameForFile (const juce::File& file)
{
    return file.getFullPathName().isEmpty() ? defaultPresetId
                                            : juce::Identifier (file.getFileNameWithoutExtension());
}
} // namespace

PresetRecord::PresetRecord()
    : PresetRecord (juce::File(), defaultPresetId)
{
}

PresetRecord::PresetRecord (const juce::File& presetFile, const juce::Identifier& presetCategory)
    : file (presetFile)
    , name (nameForFile (presetFile))
    , category (presetCategory)
{
}

PresetRecord PresetRecord::makeDefault()
{
    return {};
}

// Only names are compared. Two records with the same name in different categories are therefore
// neither less than the other.
bool PresetRecord::operator<(const PresetRecord& other) const
{
    return name.toString().compare (other.name.toString()) < 0;
}

bool PresetRecord::operator== (const PresetRecord& other) const
{
    return file == other.file && name == other.name && category == other.category;
}

bool IdentifierTextOrder::operator() (const juce::Identifier& a, const juce::Identifier& b) const
{
    return a.toString().compare (b.toString()) < 0;
}

int CategoryComparator::compareElements (const juce::Identifier& a, const juce::Identifier& b)
{
    const auto rankA = categoryRank (a);
    const auto rankB = categoryRank (b);

    // If either side is a fixed category, the ranks alone decide: "User" against "Bass" gives 2
    // against 3, so -1. Two other names fall through to text order.
    if (rankA < 3 || rankB < 3)
        return rankA < rankB ? -1 : (rankA > rankB ? 1 : 0);

    const auto order = a.toString().compare (b.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
