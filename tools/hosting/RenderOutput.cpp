/*
 * Measures a buffer's peak, RMS and count of NaN or infinite samples, and writes a render's output
 * as a 32-bit WAV before printing those levels. writeRender measures both buffers with
 * RenderLevels::of. A non-finite output becomes a failing exit code only after the file is written
 * and the levels printed.
 */
#include "RenderOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <ostream>

RenderLevels RenderLevels::of (const juce::AudioBuffer<float>& buffer)
{
    RenderLevels levels;
    double sumSquares = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float s = samples[i];
            // A non-finite sample is counted and then skipped, so it cannot turn peak or the sum
            // of squares into NaN.
            if (!std::isfinite (s))
            {
                ++levels.nonFinite;
                continue;
            }
            levels.peak = std::max (levels.peak, std::abs (s));
            sumSquares += static_cast<double> (s) * s;
        }
    }
    // Counts every sample over all channels, finite or not; for 2 channels of 512 this is 1024.
    levels.samples = static_cast<juce::int64> (buffer.getNumChannels()) * buffer.getNumSamples();
    const auto finite = levels.samples - levels.nonFinite;
    // The mean is taken over finite samples only: with 3 NaNs among 1000 samples, the sum is
    // divided by 997. When no sample is finite, rms stays 0 instead of dividing by zero.
    levels.rms = finite > 0 ? std::sqrt (sumSquares / static_cast<double> (finite)) : 0.0;
    return levels;
}

juce::String RenderLevels::describe() const
{
    // Silence shows as -144 dB, the floor given to gainToDecibels, rather than minus infinity.
    const auto db = [] (double v)
    { return juce::String (juce::Decibels::gainToDecibels (v, -144.0), 2); };
    const auto finiteLevels = "peak " + db (peak) + " dB, rms " + db (rms) + " dB";
    if (isFinite())
        return finiteLevels;
    return "NOT FINITE: " + juce::String (nonFinite) + " of " + juce::String (samples) +
           " samples are NaN or infinite (the finite ones: " + finiteLevels + ")";
}

int writeRender (const juce::File& file, const juce::AudioBuffer<float>& input,
                 const juce::AudioBuffer<float>& output, double sampleRate, int latency,
                 std::ostream& out, std::ostream& err)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream == nullptr
            ? nullptr
            : wav.createWriterFor (stream.get(), sampleRate,
                                   static_cast<unsigned int> (output.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
    {
        err << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    // The writer now owns the stream, so the unique_ptr must let go of it. When createWriterFor
    // fails, the stream stays owned here and is freed on return.
    stream.release();
    const bool written = writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples());
    // Destroying the writer finishes and closes the file before the levels are printed.
    writer.reset();
    if (!written)
    {
        err << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    const auto outputLevels = RenderLevels::of (output);
    out << "latency: " << latency << " samples\n"
        << "input:  " << RenderLevels::of (input).describe() << "\n"
        << "output: " << outputLevels.describe() << "\n"
        << "wrote " << file.getFullPathName() << "\n";

    // The WAV is already written and the levels printed, so a non-finite output can still be
    // looked at before it fails the run.
    if (!outputLevels.isFinite())
    {
        err << "the output is not finite\n";
        return 1;
    }
    return 0;
}
