/*
 * Keeps every help text in a map built once from literals, keyed by the control name, and hands it
 * out as a JUCE string decoded from UTF-8.
 */
#include "TooltipTexts.h"

// Keys must match what the controls pass, spaces included, as in "lo preserve"; any other spelling
// finds nothing and gets the empty text.
const std::map<std::string, std::string> tooltipTexts{
    {"oversampling", "oversampling"},
    {"savedefault", "save as default"},
    {"reset", "reset to default"},
    {"node", "sets the compression amount and dry-wet balance"},
    {"autogain", "increases or decreases the automatic make-up gain"},
    {"calibrate", "opens or closes the tweak panel"},
    {"output", "sets the global output volume"},
    {"attack", "sets how fast the compressor engages"},
    {"release", "sets how fast the compressor disengages"},
    {"ratio", "sets the compression intensity"},
    {"harmonics", "adds gain-reduction dependent harmonic saturation"},
    {"punch", "emphasizes attack transients on percussive material"},
    {"shape", "emphasizes high and low frequencies in the signal"},
    // U+2019, the typographic apostrophe, as its UTF-8 bytes.
    {"tilt", "tilts the compressor\xE2\x80\x99s focus towards the low or high frequencies"},
    {"lo preserve", "leaves frequencies below the cutoff point un-compressed"},
    {"hi preserve", "leaves frequencies above the cutoff point un-compressed"},
    {"bypass", "bypass plugin"},
    {"save", "save preset"},
    {"load", "load preset"},
    {"next", "next preset"},
    {"prev", "previous preset"},
};

juce::String getTooltipText (const std::string& key)
{
    const auto found = tooltipTexts.find (key);
    // A missing key is not an error: the caller gets an empty string, which clears a help label.
    if (found == tooltipTexts.end())
        return {};
    // The bytes are read as UTF-8 with their exact count, so the three-byte apostrophe in the tilt
    // text becomes one character.
    return juce::String::fromUTF8 (found->second.data(), static_cast<int> (found->second.size()));
}
