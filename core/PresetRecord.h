#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** One preset as the preset model and the editor pass it around. A preset is identified
    by its category and name; the name always follows from the file. */
struct PresetRecord
{
    /** The Default record: no file, name and category "Default Preset". */
    PresetRecord();
    PresetRecord (const juce::File& presetFile, const juce::Identifier& presetCategory);

    static PresetRecord makeDefault();

    /** Case-sensitive code-point order of the names. */
    bool operator<(const PresetRecord& other) const;
    bool operator== (const PresetRecord& other) const;
    bool operator!= (const PresetRecord& other) const { return !operator== (other); }

    juce::File file;
    juce::Identifier name;
    juce::Identifier category;
};

/** Case-sensitive code-point order of identifier texts. */
struct IdentifierTextOrder
{
    bool operator() (const juce::Identifier& a, const juce::Identifier& b) const;
};

/** The one order of preset categories: "All", "Factory Presets", "User", then every other
    name in case-sensitive text order. */
struct CategoryComparator
{
    static int compareElements (const juce::Identifier& a, const juce::Identifier& b);

    bool operator() (const juce::Identifier& a, const juce::Identifier& b) const
    {
        return compareElements (a, b) < 0;
    }
};

using PresetMap = std::map<juce::Identifier, PresetRecord, IdentifierTextOrder>;

struct PresetCategory
{
    juce::Identifier name;
    PresetMap presets;
};

using CategoryMap = std::map<juce::Identifier, PresetCategory, CategoryComparator>;
