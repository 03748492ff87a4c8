#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace testsignals
{
// Repeatable white noise in [-amplitude, amplitude].
inline std::vector<double> noise (int length, double amplitude, uint32_t seed = 1)
{
    std::vector<double> out (static_cast<size_t> (length));
    uint32_t state = seed;
    for (double& x : out)
    {
        state = state * 1664525u + 1013904223u;
        x = amplitude * (static_cast<double> (state) / 2147483648.0 - 1.0);
    }
    return out;
}

// Noise bursts with a sharp onset and exponential decay, a few per second: enough
// transients and level swings to exercise the compressor, punch and holds.
inline std::vector<double> drumHits (int length, double sampleRate, double peak)
{
    std::vector<double> out = noise (length, 1.0, 7);
    const int period = static_cast<int> (sampleRate * 0.25);
    for (int i = 0; i < length; ++i)
    {
        const double t = (i % period) / sampleRate;
        out[static_cast<size_t> (i)] *= peak * std::exp (-t * 30.0);
    }
    return out;
}
} // namespace testsignals
