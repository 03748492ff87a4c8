#include "KVComp.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
// Starts the amount and ratio glides on their targets, so a test sees its settings at once.
void snapGlides (KVComp& comp)
{
    comp.amountSmoother.current = comp.amount;
    comp.amountSmoother.updateCoefficient();
    comp.ratioSmoother.current = comp.ratio;
    comp.ratioSmoother.updateCoefficient();
}

// Makes the detector hear the input exactly, so its level is known in the test.
void makeSidechainTransparent (KVComp& comp)
{
    for (Biquad* f : {&comp.sidechainLowShelf, &comp.tiltLowShelf, &comp.tiltHighShelf,
                      &comp.loPreserveHighPass, &comp.hiPreserveLowPass})
        for (BiquadChannel* c : {&f->left, &f->right})
        {
            *c = BiquadChannel{};
            c->a0 = 1.0;
            c->b0 = 1.0;
        }
}

// Prepared at 44.1 kHz with amount 0.5 and ratio 12, and the given envelope times.
void prepareMidSettings (KVComp& comp, double attackMs)
{
    comp.prepare (44100.0);
    comp.amount = 0.5;
    comp.ratio = 12.0;
    comp.attackMs = attackMs;
    comp.releaseMs = 80.0;
    comp.updateStyle();
}

double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

double expectedMakeupDb (double amount, double ratio, double autoGain)
{
    return 72.0 * autoGain * std::pow (ratio / 20.0, 0.25) * std::pow (amount, 2.25);
}
} // namespace

TEST (KVComp, BelowThresholdOnlyTheTanhStageTouchesTheAudio)
{
    KVComp comp;
    comp.prepare (88200.0);
    comp.amount = 0.0; // threshold 0 dB, no make-up
    comp.ratio = 20.0;
    comp.harmonics = 1.0;
    comp.harmonicsCompensation = 0.28;
    // Extreme side-chain settings must not colour the audio itself.
    comp.tiltLowShelf.gainDb = 9.0;
    comp.tiltLowShelf.update();
    comp.hiPreserveLowPass.frequency = 635.0;
    comp.hiPreserveLowPass.update();
    snapGlides (comp);

    const auto left = testsignals::noise (4000, 0.1, 3);
    const auto right = testsignals::noise (4000, 0.1, 4);
    for (size_t i = 0; i < left.size(); ++i)
    {
        double l = left[i], r = right[i];
        comp.processSample (l, r);
        // The engine's tanh is a fast one, within 3e-11 of the library's.
        ASSERT_NEAR (l, std::tanh (left[i]), 1e-10 * std::abs (left[i])) << "sample " << i;
        ASSERT_NEAR (r, std::tanh (right[i]), 1e-10 * std::abs (right[i])) << "sample " << i;
    }
    EXPECT_EQ (comp.gainReductionMeterDb, 0.0);
}

TEST (KVComp, MakeupFollowsAmountRatioAndAutogain)
{
    struct Case
    {
        double amount, ratio, autoGain, expectedDb;
    };
    const Case cases[] = {
        {1.0, 20.0, 0.9, 64.8},
        {1.0, 2.0, 0.9, expectedMakeupDb (1.0, 2.0, 0.9)},
        {0.5, 12.0, 0.634, expectedMakeupDb (0.5, 12.0, 0.634)},
        {0.0, 20.0, 0.9, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "amount " << c.amount << " ratio " << c.ratio);
        KVComp comp;
        comp.amount = c.amount;
        comp.ratio = 7.0;
        snapGlides (comp);
        for (int i = 0; i < 10; ++i)
        {
            double l = 0.0, r = 0.0;
            comp.processSample (l, r);
        }

        // The make-up uses the ratio setting itself, not its glide: it applies on the next sample.
        comp.ratio = c.ratio;
        comp.autoGain = c.autoGain;
        const double in = 1e-6; // far below the detector floor, so no reduction
        double l = in, r = -in;
        comp.processSample (l, r);
        EXPECT_NEAR (20.0 * std::log10 (l / std::tanh (in)), c.expectedDb, 1e-9);
        EXPECT_EQ (r, -l);
    }
}

TEST (KVComp, SteadyReductionForALevelTenDecibelsOverThreshold)
{
    struct Case
    {
        double ratio, harmonics, expectedGrDb;
    };
    for (const Case c : {Case{2.0, 0.0, 5.0}, Case{20.0, 0.0, 9.5}, Case{20.0, 1.0, 9.5}})
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << " harmonics " << c.harmonics);
        KVComp comp;
        comp.prepare (44100.0);
        comp.amount = 0.5; // threshold -36 dB
        comp.ratio = c.ratio;
        comp.harmonics = c.harmonics;
        comp.harmonicsCompensation = 0.28;
        comp.autoGain = 0.634;
        comp.attackMs = 1.0;
        comp.releaseMs = 5.0;
        comp.updateStyle();
        snapGlides (comp);
        makeSidechainTransparent (comp);

        // Uneven channels whose average sits at -26 dB: the reduction is linked.
        const double level = dbToGain (-26.0);
        const double inL = 1.5 * level, inR = -0.5 * level;
        double l = 0.0, r = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            l = inL;
            r = inR;
            comp.processSample (l, r);
        }

        const double g = c.expectedGrDb;
        EXPECT_NEAR (comp.gainReductionMeterDb, -g, 1e-9);

        const double drive = dbToGain (g * c.harmonics);
        const double compensation = dbToGain (g * 0.28 * c.harmonics);
        const double gain = dbToGain (-g) * dbToGain (expectedMakeupDb (0.5, c.ratio, 0.634));
        EXPECT_NEAR (l / (gain * std::tanh (inL * drive) / drive * compensation), 1.0, 1e-9);
        EXPECT_NEAR (r / (gain * std::tanh (inR * drive) / drive * compensation), 1.0, 1e-9);
    }
}

TEST (KVComp, SilenceGivesSilenceWithoutReduction)
{
    KVComp comp;
    prepareMidSettings (comp, 23.0);
    snapGlides (comp);

    for (int i = 0; i < 4410; ++i)
    {
        double l = 0.0, r = 0.0;
        comp.processSample (l, r);
        ASSERT_EQ (l, 0.0);
        ASSERT_EQ (r, 0.0);
    }
    EXPECT_EQ (comp.gainReductionMeterDb, 0.0);
}

TEST (KVComp, RatioGlidingUpFromZeroReducesQuietSignalsAtFirst)
{
    // A fresh compressor's ratio glide starts below 1, where the computer acts on
    // levels under the threshold; the meter shows it until the glide passes 1.
    KVComp comp;
    prepareMidSettings (comp, 0.0);
    double l = 0.0, r = 0.0;
    comp.processSample (l, r);
    EXPECT_LT (comp.gainReductionMeterDb, -100.0);
}
