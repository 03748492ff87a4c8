/*
 * Prints each check's PASS or FAIL line and keeps the tally that finish turns into a summary and
 * an exit code. It also formats numbers and quoted text for report lines so they read the same on
 * every platform. compareReport checks the report lines against a reference file, line by line.
 */
#include "Report.h"

#include <cmath>
#include <iostream>

namespace PluginCheck
{
bool Checks::check (bool passed, const juce::String& what)
{
    std::cout << (passed ? "PASS  " : "FAIL  ") << what << std::endl;
    ++count;
    failed += passed ? 0 : 1;
    return passed;
}

void Checks::note (const juce::String& what)
{
    std::cout << "      " << what << std::endl;
}

int Checks::finish() const
{
    std::cout << (failed == 0 ? "plugin-check: all " + juce::String (count) + " checks passed"
                              : "plugin-check: " + juce::String (failed) + " of " +
                                    juce::String (count) + " checks failed")
              << std::endl;
    // Exit code 0 only when no check failed; one or more failures give 1.
    return failed == 0 ? 0 : 1;
}

juce::String fixed (double value, int decimals)
{
    juce::int64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // E.g. 0.25 at 2 decimals: scale 100, n = 25, whole part "0", fraction "25", giving "0.25".
    // -0.05 gives n = -5 and "-0.05" through the zero padding. llround rounds halves away from
    // zero, and a value that rounds to 0 prints with no minus sign.
    const auto n = static_cast<juce::int64> (std::llround (value * static_cast<double> (scale)));
    const auto magnitude = n < 0 ? -n : n;
    auto fraction = juce::String (magnitude % scale).paddedLeft ('0', decimals);
    return (n < 0 ? "-" : "") + juce::String (magnitude / scale) +
           (decimals > 0 ? "." + fraction : juce::String());
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

void compareReport (const juce::StringArray& lines, const juce::File& referenceFile, Checks& checks)
{
    if (!checks.check (referenceFile.existsAsFile(),
                       "reference " + referenceFile.getFullPathName() + " found"))
        return;

    const auto reference = juce::StringArray::fromLines (referenceFile.loadFileAsString());
    int differing = 0;
    // Runs to the longer of the two lists; StringArray's [] gives an empty string past the end, so
    // extra lines on either side count as differing.
    for (int i = 0; i < juce::jmax (lines.size(), reference.size()); ++i)
    {
        if (lines[i] == reference[i])
            continue;
        ++differing;
        Checks::note ("line " + juce::String (i + 1) + " here:      " + lines[i]);
        Checks::note ("line " + juce::String (i + 1) + " reference: " + reference[i]);
    }
    checks.check (differing == 0, "report.txt equals the reference's (" + juce::String (differing) +
                                      " lines differ)");
}
} // namespace PluginCheck
