/*
 * Checks that a plug-in's state survives being saved on one instance and restored on another, and
 * that a reference run's saved state gives the expected parameter values here. It also checks
 * where the settings file and the user presets folder live. The state functions load fresh
 * instances and pump messages for 100 ms after processing or setting state, before reading it
 * back.
 */
#include "StateChecks.h"

#include "CheckedPlugin.h"

namespace PluginCheck
{
juce::String stateRoundTrip (const juce::File& file, Checks& checks)
{
    auto source = load (file, checks);
    auto copy = load (file, checks);
    // Both instances come from the same file, and only the source gets the heavy setting; any
    // setup failure returns a report line without making a check.
    if (source == nullptr || copy == nullptr || !apply (*source, heavySetting))
        return "state round trip: failed to set up";

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    source->processBlock (buffer, midi);
    pumpMessages (100);

    juce::MemoryBlock state, copiedState;
    source->getStateInformation (state);
    copy->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages (100);
    copy->getStateInformation (copiedState);

    const bool valuesMatch = parameterValues (*source) == parameterValues (*copy);
    // The copy's own state must match the source's byte for byte, not only its parameter values.
    const bool stateMatches = state == copiedState;
    checks.check (valuesMatch && stateMatches,
                  "state round trip: values " + juce::String (valuesMatch ? "equal" : "DIFFER") +
                      ", second state " + (stateMatches ? "equal" : "DIFFERENT") + " (" +
                      juce::String (state.getSize()) + " bytes)");
    // The returned report line leaves out the byte count, which appears only on the stdout check
    // line.
    return "state round trip: values " + juce::String (valuesMatch ? "match" : "differ") +
           ", state " + (stateMatches ? "identical" : "differs");
}

void compareState (const juce::File& plugin, const juce::File& referenceFile,
                   const std::vector<float>& heavyValues, Checks& checks)
{
    juce::MemoryBlock state;
    // An empty file counts as unread, and so does one that cannot be loaded.
    const bool read = referenceFile.loadFileAsData (state) && state.getSize() > 0;
    if (!checks.check (read,
                       "reference state.bin read (" + juce::String (state.getSize()) + " bytes)"))
        return;
    auto restored = load (plugin, checks);
    if (restored == nullptr)
        return;
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages (100);
    const auto values = parameterValues (*restored);
    int differing = 0;
    // Values are compared exactly, with no tolerance, over the shorter list. A difference in
    // length fails the check below without a note for each parameter.
    for (size_t i = 0; i < juce::jmin (values.size(), heavyValues.size()); ++i)
        if (values[i] != heavyValues[i])
        {
            ++differing;
            Checks::note ("parameter " + juce::String (static_cast<int> (i)) + ": " +
                          fixed (values[i]) + " from the reference's state, " +
                          fixed (heavyValues[i]) + " here");
        }
    checks.check (values.size() == heavyValues.size() && differing == 0,
                  "reference state sets the heavy setting's values here (" +
                      juce::String (differing) + " differ)");
}

void checkAppData (Checks& checks, const juce::String& expected)
{
    // How many of the settings file and the user presets folder each location holds.
    int inCommon = 0, inUser = 0;
    // Each location yields a count of 0, 1 or 2: one for the settings file and one for the user
    // presets folder.
    for (auto [name, location] : {std::pair{"common", juce::File::commonApplicationDataDirectory},
                                  std::pair{"user", juce::File::userApplicationDataDirectory}})
    {
        const auto folder = juce::File::getSpecialLocation (location);
        const bool settingsFile =
            folder.getChildFile ("MOLT Audio/settings/OXAL-2/settings.pref").existsAsFile();
        const bool userPresets =
            folder.getChildFile ("MOLT Audio/presets/OXAL-2/User").isDirectory();
        Checks::note (juce::String (name) + " application data " + folder.getFullPathName() +
                      ": settings file " + (settingsFile ? "present" : "absent") +
                      ", user presets folder " + (userPresets ? "present" : "absent"));
        (location == juce::File::commonApplicationDataDirectory ? inCommon : inUser) =
            (settingsFile ? 1 : 0) + (userPresets ? 1 : 0);
    }

    // With no expected location, the two locations are only noted.
    if (expected.isNotEmpty())
    {
        // Any expected value other than "common" is taken as "user"; either way both items must be
        // in that folder and neither in the other.
        const bool ok =
            expected == "common" ? inCommon == 2 && inUser == 0 : inUser == 2 && inCommon == 0;
        checks.check (ok,
                      "settings and presets only in the " + expected + " application data folder");
    }
}
} // namespace PluginCheck
