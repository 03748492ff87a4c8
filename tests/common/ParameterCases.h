/*
 * Tables of what a host must see of each parameter: its place in the host's list, name, label and
 * normalised default; the text shown for chosen values; and the value that typed text must parse
 * to. The in-process and hosted tests both iterate these arrays. hostIndex turns an id into its
 * position in hostTable, and textResolution gives how far a value may drift when its shown text is
 * read back.
 */
#pragma once

#include <string_view>

// What a host must see of each parameter: shared by the in-process and hosted tests.
namespace ParameterCases
{
// One row per parameter; its position in hostTable is the parameter's host index.
struct Entry
{
    const char* id;
    const char* name;
    const char* label;
    // The default on the 0..1 scale a host sees, not in the parameter's own units.
    float defaultNormalised;
};

// Host order, names, labels and normalised defaults.
inline const Entry hostTable[] = {
    {"bypass", "bypass", "", 0.0f},
    {"host_bypass", "Host Bypass", "", 0.0f},
    {"minMaxId", "compression amount", "", 0.5f},
    {"dryWetId", "wet-dry", "", 0.5f},
    {"oversampleId", "oversampling", "", 0.0f},
    {"ratioId", "ratio", "", 0.4444f},
    {"harmonicId", "harmonics", "", 0.0f},
    {"attackId", "attack", "", 0.3035f},
    {"releaseId", "release", "", 0.2784f},
    {"curveId", "shape", "", 0.33f},
    {"tiltId", "tilt", "", 0.5f},
    {"loPreserveId", "lo preserve", "", 0.0f},
    {"hiPreserveId", "hi preserve", "", 1.0f},
    {"outputId", "output", "", 0.6667f},
    {"autogainId", "autogain", "%", 0.6f},
    {"soloID", "solo", "", 0.0f},
    {"transientBoostId", "punch", "%", 0.0f},
};

// A value and the exact text the parameter must show for it.
struct TextCase
{
    const char* id;
    float value;
    // True when value is on the 0..1 scale, false when in the parameter's units: ratioId at
    // normalised 0.0 shows "20:1", while 12.5 in units shows "12:1".
    bool normalised;
    const char* text;
};

// Includes rounding edges: 12.5 shows "12%" but 13.5 shows "14%", and hiPreserveId 999.6 shows
// "1000Hz" while 1000 switches to "1.0kHz".
inline const TextCase textCases[] = {
    {"minMaxId", 12.5f, false, "12%"},
    {"minMaxId", 13.5f, false, "14%"},
    {"minMaxId", 100.0f, false, "100%"},
    {"dryWetId", 12.5f, false, "12%"},
    {"ratioId", 0.0f, true, "20:1"},
    {"ratioId", 1.0f, true, "2:1"},
    {"ratioId", 12.5f, false, "12:1"},
    {"attackId", 0.5f, true, "50ms"},
    {"releaseId", 0.5f, true, "250ms"},
    {"attackId", 0.0f, true, "1ms"},
    {"attackId", 1.0f, true, "150ms"},
    {"releaseId", 0.0f, true, "5ms"},
    {"releaseId", 1.0f, true, "1000ms"},
    {"tiltId", -100.0f, false, "-100%"},
    {"tiltId", 0.0f, false, "0%"},
    {"tiltId", 35.0f, false, "+35%"},
    {"loPreserveId", 20.0f, false, "20Hz"},
    {"loPreserveId", 635.0f, false, "635Hz"},
    {"loPreserveId", 0.5f, true, "113Hz"},
    {"hiPreserveId", 635.0f, false, "635Hz"},
    {"hiPreserveId", 999.6f, false, "1000Hz"},
    {"hiPreserveId", 1000.0f, false, "1.0kHz"},
    {"hiPreserveId", 12345.0f, false, "12.3kHz"},
    {"hiPreserveId", 20000.0f, false, "20.0kHz"},
    {"hiPreserveId", 0.5f, true, "3.6kHz"},
    {"outputId", -32.0f, false, "-32.0dB"},
    {"outputId", -0.5f, false, "-0.5dB"},
    {"outputId", 0.0f, false, "0.0dB"},
    {"outputId", 16.0f, false, "16.0dB"},
    {"oversampleId", 0.0f, false, "1x"},
    {"oversampleId", 1.0f, false, "2x"},
    {"oversampleId", 2.0f, false, "4x"},
    {"bypass", 0.0f, false, "OFF"},
    {"bypass", 1.0f, false, "ON"},
    {"host_bypass", 1.0f, false, "ON"},
    {"soloID", 0.0f, false, "OFF"},
    {"soloID", 1.0f, false, "ON"},
    {"autogainId", 60.0f, false, "60%"},
    {"transientBoostId", 100.0f, false, "100%"},
};

// Typed text and the value, in the parameter's units, that it must parse to.
struct ParseCase
{
    const char* id;
    const char* text;
    float value;
};

// Text a parameter cannot read, such as "2X", "on" or "fast", is expected to give the parameter's
// lowest value in its units, and a value out of range is clamped: "25kHz" gives 20000 and "12.5"
// gives 635.
inline const ParseCase parseCases[] = {
    {"oversampleId", "2x", 1.0f},
    {"oversampleId", "2X", 0.0f},
    {"oversampleId", "8x", 0.0f},
    {"bypass", "ON", 1.0f},
    {"bypass", "on", 0.0f},
    {"bypass", "On", 0.0f},
    {"bypass", "1", 0.0f},
    {"bypass", "", 0.0f},
    {"soloID", "OFF", 0.0f},
    {"soloID", "ON", 1.0f},
    {"soloID", "yes", 0.0f},
    {"tiltId", "+25%", 25.0f},
    {"outputId", "-6.5dB", -6.5f},
    {"ratioId", "4:1", 4.0f},
    {"ratioId", "none", 2.0f},
    {"attackId", "fast", 1.0f},
    {"releaseId", "", 5.0f},
    {"loPreserveId", "low", 20.0f},
    {"attackId", "12ms", 12.0f},
    // Hi preserve reads its kilohertz texts as they are shown and typed; a plain number
    // stays in hertz.
    {"hiPreserveId", "1.5kHz", 1500.0f},
    {"hiPreserveId", "12.5 khz", 12500.0f},
    {"hiPreserveId", "12.5k", 12500.0f},
    {"hiPreserveId", "12.5 K", 12500.0f},
    {"hiPreserveId", "3.6KHZ ", 3600.0f},
    {"hiPreserveId", "20.0kHz", 20000.0f},
    {"hiPreserveId", "25kHz", 20000.0f},
    {"hiPreserveId", "0.5kHz", 635.0f},
    {"hiPreserveId", "1e38kHz", 20000.0f},
    {"hiPreserveId", "5000", 5000.0f},
    {"hiPreserveId", "5000Hz", 5000.0f},
    {"hiPreserveId", "12.5", 635.0f},
    {"hiPreserveId", "kHz", 635.0f},
};

/** The parameter's position in the host's list, or -1. */
inline int hostIndex (std::string_view id)
{
    // Compares by content, not by pointer; the index comes from the entry's distance from the
    // start of the array.
    for (const auto& entry : hostTable)
        if (id == entry.id)
            return static_cast<int> (&entry - hostTable);
    // Any id not in hostTable.
    return -1;
}

/** Half the last digit of the text shown for a value: how far the value its text reads back
    as may lie from it. Switches and choices show values on their grid, which read back
    exactly. */
inline float textResolution (std::string_view id, float value)
{
    // Switches and choices have zero tolerance.
    if (id == "bypass" || id == "host_bypass" || id == "oversampleId" || id == "soloID")
        return 0.0f;
    // Output shows one decimal place, so half a step is 0.05 dB.
    if (id == "outputId")
        return 0.05f;
    // From 1000 Hz up, hiPreserveId shows kilohertz to one decimal, in steps of 100 Hz: 12345
    // shows "12.3kHz", which reads back as 12300.
    if (id == "hiPreserveId" && value >= 1000.0f)
        return 50.0f;
    // Every other parameter shows whole numbers.
    return 0.5f;
}
} // namespace ParameterCases
