#pragma once

// Read-only views of the engine's meters for the editor. Implementations read values
// the audio thread is writing, so they must only touch fields that are safe to read
// across threads.

class GainMeterSource
{
public:
    virtual ~GainMeterSource() = default;
    // Gain reduction for display, 0 to 1.
    virtual float getGainReduction() const = 0;
    // Dry/wet mix, 0 to 1.
    virtual float getMix() const = 0;
};

class LevelMeterSource
{
public:
    virtual ~LevelMeterSource() = default;
    // Output level for display, 0 to 1.
    virtual float getLevel() const = 0;
    // Compression amount, 0 to 1.
    virtual float getAmount() const = 0;
    // Dry/wet mix, 0 to 1.
    virtual float getMix() const = 0;
};

class MaxPeakSource
{
public:
    virtual ~MaxPeakSource() = default;
    // A held value in dB: 0 the held gain reduction, 1 the output peak; 0 for other indices.
    virtual float getMaxValue (int index) const = 0;
};
