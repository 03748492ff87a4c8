#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

/** Drum-like hits, one every `spacing` samples from sample 0: a decaying 55 Hz tone that
    starts at full scale, with noise on every other hit. Fills the buffer from sample
    `firstSample` of the signal. */
inline void fillDrumHits (juce::AudioBuffer<float>& buffer, int64_t firstSample, int64_t spacing,
                          double rate, juce::Random& noise)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const int64_t n = firstSample + i;
        const int64_t hit = n / spacing;
        const double since = static_cast<double> (n % spacing) / rate;
        const double body = std::cos (juce::MathConstants<double>::twoPi * 55.0 * since);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const double x =
                hit % 2 == 1 ? 0.5 * body + 0.5 * (noise.nextDouble() * 2.0 - 1.0) : body;
            buffer.setSample (
                c, i, static_cast<float> (juce::jlimit (-1.0, 1.0, std::exp (-since / 0.08) * x)));
        }
    }
}
