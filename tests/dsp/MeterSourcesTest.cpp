/*
 * Checks that the engine's meter readings, seen through its GainMeterSource, LevelMeterSource and
 * MaxPeakSource interfaces, turn raw engine state into display values by fixed formulas. The first
 * test writes the meter fields directly, with no audio processed, and compares each getter with
 * its formula; the second pins the end points of those scales.
 */
#include "VexorEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST (MeterSources, ReadTheEngineMetersThroughTheInterfaces)
{
    struct Case
    {
        double mix, grMeterDb, levelDb, grHeld, peakHeld;
    };
    const Case cases[] = {
        {0.0, -20.0, -48.0, -12.0, -96.0},
        {1.0, -40.0, -6.02, -30.0, -3.0},
        {0.25, -14.0, 2.0, -10.0, 0.0},
        {0.64, 0.0, -24.0, 0.0, -50.0},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mix " << c.mix << " gr " << c.grMeterDb);
        VexorEffect effect;
        effect.mix = c.mix;
        effect.amount = 0.37;
        effect.compressor.gainReductionMeterDb = c.grMeterDb;
        effect.outputMeter.levelDb = c.levelDb;
        effect.grHold.value = c.grHeld;
        effect.outputPeakHold.value = c.peakHeld;

        const GainMeterSource& gain = effect;
        const LevelMeterSource& level = effect;
        const MaxPeakSource& peaks = effect;

        // Reduction is shown as a share of 28 dB, weighted by the square root of mix: mix 0.25
        // with -14 dB gives 0.5 * 0.5 = 0.25.
        const double grShare = std::min (-c.grMeterDb, 28.0) / 28.0;
        EXPECT_FLOAT_EQ (gain.getGainReduction(), float (std::sqrt (c.mix) * grShare));
        EXPECT_FLOAT_EQ (gain.getMix(), float (c.mix));
        EXPECT_FLOAT_EQ (level.getMix(), float (c.mix));
        // Level maps -48..0 dB onto 0..1 and caps anything above 0 dB at 1, so 2 dB reads 1 and
        // -24 dB reads 0.5.
        EXPECT_FLOAT_EQ (level.getLevel(), float (1.0 - std::min (c.levelDb, 0.0) / -48.0));
        EXPECT_FLOAT_EQ (level.getAmount(), 0.37f);
        // The held reduction is scaled by mix itself, not its square root.
        EXPECT_FLOAT_EQ (peaks.getMaxValue (0), float (c.grHeld * c.mix));
        EXPECT_FLOAT_EQ (peaks.getMaxValue (1), float (c.peakHeld));
        // Only indices 0 and 1 carry a reading; any other index, negative ones included, reads 0.
        EXPECT_EQ (peaks.getMaxValue (2), 0.0f);
        EXPECT_EQ (peaks.getMaxValue (-1), 0.0f);
    }
}

TEST (MeterSources, DisplayEndPoints)
{
    VexorEffect effect;
    effect.mix = 1.0;
    effect.compressor.gainReductionMeterDb = -40.0;
    EXPECT_EQ (effect.getGainReduction(), 1.0f);

    effect.mix = 0.0;
    effect.grHold.value = -20.0;
    EXPECT_EQ (effect.getGainReduction(), 0.0f);
    EXPECT_EQ (effect.getMaxValue (0), 0.0f);

    effect.outputMeter.levelDb = -48.0;
    EXPECT_EQ (effect.getLevel(), 0.0f);
    effect.outputMeter.levelDb = -6.02;
    // -6.02 dB gives 1 - 6.02 / 48 ≈ 0.8746.
    EXPECT_NEAR (effect.getLevel(), 0.875f, 1e-3f);
    effect.outputMeter.levelDb = 2.0;
    EXPECT_EQ (effect.getLevel(), 1.0f);
}
