#include "AudioChecks.h"

#include "CheckedPlugin.h"

#include <cmath>

namespace PluginCheck
{
namespace
{
// A little over a second per setting: far past the latency at 4x and the glides of a fresh
// start.
constexpr int blocksPerSetting = 94;
// Platforms may round the last bit of a library function differently; anything larger
// is a real difference in processing.
constexpr double audioTolerance = 1.0e-5;

/** The input every platform feeds the plug-in, bit for bit: sines by rotation rather than
    from a maths library, a decaying burst every quarter second, and seeded noise. */
class TestSignal
{
public:
    explicit TestSignal (double inputGain = 1.0)
        : gain (inputGain)
        , tones{Oscillator (110.0), Oscillator (440.0), Oscillator (1250.0)}
    {
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const int burstPeriod = static_cast<int> (sampleRate / 4.0);
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            if (position % burstPeriod == 0)
                burst = 0.9;
            burst *= 0.9996;

            const double low = tones[0].next(), mid = tones[1].next(), high = tones[2].next();
            const double noiseLeft = random.nextDouble() * 2.0 - 1.0;
            const double noiseRight = random.nextDouble() * 2.0 - 1.0;
            const double left =
                0.3 * low + 0.12 * mid + burst * (0.55 * high + 0.3 * noiseLeft) + 0.02 * noiseLeft;
            const double right = 0.3 * low - 0.12 * mid + burst * (0.5 * high + 0.3 * noiseRight) +
                                 0.02 * noiseRight;
            buffer.setSample (0, i, static_cast<float> (gain * left));
            buffer.setSample (1, i, static_cast<float> (gain * right));
        }
    }

private:
    struct Oscillator
    {
        explicit Oscillator (double frequency)
        {
            // The sine and cosine of one step from their series, as the library's may
            // differ by a bit between platforms.
            const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            double term = 1.0;
            for (int n = 0; n < 24; ++n)
            {
                const double signedTerm = (n % 4 < 2) ? term : -term;
                (n % 2 == 0 ? cosine : sine) += signedTerm;
                term *= w / (n + 1);
            }
        }

        double next()
        {
            const double newX = x * cosine - y * sine;
            y = x * sine + y * cosine;
            x = newX;
            return y;
        }

        double sine = 0.0, cosine = 0.0, x = 1.0, y = 0.0;
    };

    double gain;
    Oscillator tones[3];
    juce::Random random{20261214};
    juce::int64 position = 0;
    double burst = 0.0;
};

std::vector<float> fromLittleEndian (const juce::MemoryBlock& data)
{
    std::vector<float> samples;
    juce::MemoryInputStream stream (data, false);
    while (stream.getNumBytesRemaining() >= 4)
        samples.push_back (stream.readFloat());
    return samples;
}
} // namespace

float peakOf (const std::vector<float>& interleaved, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < interleaved.size(); ++i)
        peak = juce::jmax (peak, std::abs (interleaved[i]));
    return peak;
}

void render (juce::AudioPluginInstance& plugin, double inputGain, std::vector<float>& audio)
{
    TestSignal signal (inputGain);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocksPerSetting; ++block)
    {
        signal.fill (buffer);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            audio.push_back (buffer.getSample (0, i));
            audio.push_back (buffer.getSample (1, i));
        }
    }
}

juce::MemoryBlock toLittleEndian (const std::vector<float>& samples)
{
    juce::MemoryOutputStream stream;
    for (float s : samples)
        stream.writeFloat (s);
    return stream.getMemoryBlock();
}

void compareAudio (const std::vector<float>& audio, const juce::File& referenceFile, Checks& checks)
{
    juce::MemoryBlock data;
    referenceFile.loadFileAsData (data);
    const auto reference = fromLittleEndian (data);
    double maximum = 0.0;
    size_t where = 0;
    for (size_t i = 0; i < juce::jmin (audio.size(), reference.size()); ++i)
    {
        const double difference =
            std::abs (static_cast<double> (audio[i]) - static_cast<double> (reference[i]));
        // A sample that is not a number differs from everything.
        if (!(difference <= maximum))
        {
            maximum = std::isfinite (difference) ? difference : HUGE_VAL;
            where = i;
        }
    }
    const bool sameLength = audio.size() == reference.size();
    checks.check (sameLength && maximum <= audioTolerance,
                  "audio equals the reference's: maximum difference " + juce::String (maximum, 9) +
                      " (at frame " + juce::String (where / 2) + ", channel " +
                      juce::String (where % 2) + ", limit " + juce::String (audioTolerance) +
                      "), " + juce::String (audio.size()) + " samples here, " +
                      juce::String (reference.size()) + " there");
}
} // namespace PluginCheck
