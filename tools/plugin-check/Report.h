#pragma once

#include <juce_core/juce_core.h>

/** What plugin-check writes: one line per check on stdout, and the report that two
    platforms' runs compare. */
namespace PluginCheck
{
/** One line per check on stdout, and the tally for the summary. */
class Checks
{
public:
    bool check (bool passed, const juce::String& what);
    static void note (const juce::String& what);
    /** Prints the summary; the tool's exit code. */
    int finish() const;

private:
    int count = 0, failed = 0;
};

/** A number with a fixed count of decimals, by integer arithmetic: the same text on every
    platform, whatever its C library does with the last digit. */
juce::String fixed (double value, int decimals = 6);

juce::String quoted (const juce::String& text);

/** Compares the report's lines with the reference run's report.txt, noting each line that
    differs. */
void compareReport (const juce::StringArray& lines, const juce::File& referenceFile,
                    Checks& checks);
} // namespace PluginCheck
