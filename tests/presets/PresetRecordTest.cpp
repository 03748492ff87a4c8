/*
 * Checks how category names are ordered, and how a PresetRecord takes its name and category from a
 * file. The records are also compared by name in code-point order.
 */
#include "PresetRecord.h"

#include <gtest/gtest.h>

// "All", "Factory Presets" and "User" come first, in that order. Any other names compare by code
// point, so "Zebra" ('Z') comes before "bass" ('b'), and lowercase "user" is not a fixed name.
TEST (CategoryComparator, OrdersFixedNamesFirstThenTextCaseSensitively)
{
    const struct
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"All", "Factory Presets", -1},
        {"Factory Presets", "User", -1},
        {"User", "Aardvark", -1},
        {"Zebra", "bass", -1},
        {"bass", "Zebra", 1},
        {"user", "User", 1},
        {"bass", "bass", 0},
        {"User", "User", 0},
        {"Zebra", "All", 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        EXPECT_EQ (CategoryComparator::compareElements (c.a, c.b), c.expected);
    }

    // Iterating CategoryMap must give the comparator's order.
    CategoryMap categories;
    for (auto name : {"bass", "User", "Zebra", "user", "Factory Presets", "All"})
        categories[name].name = name;

    juce::StringArray order;
    for (const auto& entry : categories)
        order.add (entry.first.toString());

    EXPECT_EQ (order,
               juce::StringArray ({"All", "Factory Presets", "User", "Zebra", "bass", "user"}));
}

TEST (PresetRecord, NameComesFromTheFileAndOrdersByCodePoint)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const struct
    {
        const char* fileName;
        const char* name;
    } cases[] = {
        {"Warm Bass.molt", "Warm Bass"},
        {"a.b.molt", "a.b"},
        {".molt", ".molt"},
        {"plain", "plain"},
    };

    // The name is the file name without its last extension. A bare ".molt" is kept whole, and a
    // name with no extension stays as it is.
    for (const auto& c : cases)
    {
        const PresetRecord record (folder.getChildFile (c.fileName), "User");
        EXPECT_EQ (record.name.toString(), c.name) << c.fileName;
        EXPECT_EQ (record.category.toString(), "User");
    }

    const auto defaultRecord = PresetRecord::makeDefault();
    EXPECT_EQ (defaultRecord.file, juce::File());
    EXPECT_EQ (defaultRecord.name.toString(), "Default Preset");
    EXPECT_EQ (defaultRecord.category.toString(), "Default Preset");
    // A null file gives the Default name whatever category is passed.
    EXPECT_EQ (PresetRecord (juce::File(), "Zebra").name.toString(), "Default Preset");

    const auto named = [&] (const char* name)
    { return PresetRecord (folder.getChildFile (juce::String (name) + ".molt"), "User"); };

    // Uppercase sorts before lowercase, so "B" comes before "a".
    EXPECT_TRUE (named ("A") < named ("b"));
    EXPECT_TRUE (named ("B") < named ("a"));
    EXPECT_FALSE (named ("a") < named ("B"));
    EXPECT_FALSE (named ("same") < named ("same"));
}
