#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <iosfwd>

/** The levels the render tool reports for a buffer. */
struct RenderLevels
{
    /** Of the finite samples only, so that one NaN cannot hide the rest. */
    float peak = 0.0f;
    double rms = 0.0;
    /** NaN and infinite samples, over all channels. */
    juce::int64 nonFinite = 0;
    juce::int64 samples = 0;

    static RenderLevels of (const juce::AudioBuffer<float>& buffer);
    bool isFinite() const { return nonFinite == 0; }
    juce::String describe() const;
};

/** Writes the rendered output as a 32-bit float WAV (kept even when it is not finite, to be
    looked at) and prints the latency and the levels of input and output. Returns the tool's
    exit code: non-zero when the file cannot be written or the output is not finite. */
int writeRender (const juce::File& file, const juce::AudioBuffer<float>& input,
                 const juce::AudioBuffer<float>& output, double sampleRate, int latency,
                 std::ostream& out, std::ostream& err);
