/*
 * Checks how rendered audio is measured and written. RenderLevels::of counts the samples that are
 * NaN or infinite and measures peak and RMS over the remaining samples. writeRender writes the
 * output file, prints input and output levels to one stream and returns non-zero with a message on
 * the other when the output is not finite or the file cannot be written. Every case starts from
 * the same stereo square wave with its first samples overwritten, so each expected count can be
 * read straight from the case.
 */
#include "RenderOutput.h"
#include "TestFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace
{
// Quiet NaN and infinity stand in for the two kinds of non-finite sample that the level
// measurement must count.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** A stereo square wave at 0.5 whose first `bad` samples, left channel first, are replaced. */
juce::AudioBuffer<float> bufferWith (int bad, float badValue, int length = 50)
{
    // Sample (c, i) is replaced when c * length + i < bad. With length 50 and bad 3, left samples
    // 0 to 2 change. With bad 60, the whole left channel and right samples 0 to 9 change.
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, c * length + i < bad ? badValue : (i % 2 == 0 ? 0.5f : -0.5f));
    return buffer;
}
} // namespace

TEST (RenderLevels, CountsNonFiniteSamplesAndMeasuresTheRest)
{
    const struct
    {
        const char* name;
        int bad;
        float value;
        // The peak comes from the finite samples only: it stays 0.5 while any remain and drops to
        // 0 when all 100 are bad.
        float peak;
        const char* described;
    } cases[] = {
        {"finite", 0, 0.0f, 0.5f, "peak -6.02 dB, rms -6.02 dB"},
        {"one NaN", 1, notANumber, 0.5f, "NOT FINITE: 1 of 100 samples are NaN or infinite"},
        {"+infinity", 1, infinity, 0.5f, "NOT FINITE: 1 of 100"},
        {"-infinity", 3, -infinity, 0.5f, "NOT FINITE: 3 of 100"},
        {"all NaN", 100, notANumber, 0.0f, "NOT FINITE: 100 of 100"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto levels = RenderLevels::of (bufferWith (c.bad, c.value));
        EXPECT_EQ (levels.samples, 100);
        EXPECT_EQ (levels.nonFinite, c.bad);
        EXPECT_EQ (levels.isFinite(), c.bad == 0);
        EXPECT_FLOAT_EQ (levels.peak, c.peak);
        // RMS is expected to equal the peak because the finite part is still the ±0.5 square wave.
        EXPECT_NEAR (levels.rms, c.peak, 1.0e-12);
        // Only a prefix is matched, so a case can leave out the rest of the description.
        EXPECT_TRUE (levels.describe().startsWith (c.described)) << levels.describe();
    }
}

// The output is written to be looked at even when it is not finite, but the tool fails.
TEST (RenderOutput, NonFiniteOutputIsWrittenReportedAndFails)
{
    // A fresh folder per run keeps this test's file separate; it is removed at the end.
    const auto folder = TestFolders::createUnique ("oxal-render-output");
    const auto file = folder.getChildFile ("out.wav");
    const int length = 1000;
    const auto input = bufferWith (0, 0.0f, length);

    const struct
    {
        const char* name;
        // 1980 bad samples out of 2 channels × 1000 is 99 %, enough to leave finite samples in the
        // right channel only.
        int bad;
        int exitCode;
        const char* reported;
    } cases[] = {
        {"finite", 0, 0, "output: peak -6.02 dB, rms -6.02 dB\n"},
        {"99 % NaN", 1980, 1, "output: NOT FINITE: 1980 of 2000 samples"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::ostringstream out, err;
        EXPECT_EQ (
            writeRender (file, input, bufferWith (c.bad, notANumber, length), 44100.0, 7, out, err),
            c.exitCode);
        EXPECT_NE (out.str().find (c.reported), std::string::npos) << out.str();
        EXPECT_NE (out.str().find ("input:  peak -6.02 dB"), std::string::npos) << out.str();
        // Error output appears exactly when the exit code signals failure.
        EXPECT_EQ (err.str().empty(), c.exitCode == 0) << err.str();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, length);
    }

    folder.deleteRecursively();
}

TEST (RenderOutput, UnwritableFileFails)
{
    std::ostringstream out, err;
    const auto buffer = bufferWith (0, 0.0f);
    // The parent folder does not exist, so the file cannot be created and the error stream must
    // say so.
    EXPECT_NE (writeRender (juce::File ("/nonexistent-folder/out.wav"), buffer, buffer, 44100.0, 0,
                            out, err),
               0);
    EXPECT_NE (err.str().find ("cannot write"), std::string::npos);
}
