/*
 * Tests the peak and gain-reduction hold detectors. Each keeps a held value and a sample count,
 * and a period as long as the sample rate in samples decides when the value is let go. The tests
 * cover a hold that counts its setting sample, a rate change partway through a hold, holding a
 * quieter value after a release, after an outside write or after reset, and the -96 dB floor on
 * level and on reduction.
 */
#include "HoldDetectors.h"

#include <gtest/gtest.h>

#include <cmath>

using Vexor::Metering::GrMaxValueDetector;
using Vexor::Metering::MaxValueDetector;

namespace
{
// Feeds one sample that sets the held value, then idle samples; the setting sample
// counts as the first of the one-second period.
template <typename Detector>
void expectHeldForOneSecond (double settingInput, double idleInput, double heldValue,
                             double idleValue)
{
    // At 44100 Hz the value is still held after the setting sample and 44098 idle ones, 44099 in
    // all. The 44100th sample replaces it with the idle value and zeroes the count.
    Detector detector;
    detector.setSampleRate (44100.0);

    detector.process (settingInput);
    ASSERT_EQ (detector.value, heldValue);

    for (int i = 0; i < 44098; ++i)
        detector.process (idleInput);
    EXPECT_EQ (detector.value, heldValue) << "released early";

    detector.process (idleInput);
    EXPECT_EQ (detector.value, idleValue) << "held too long";
    EXPECT_EQ (detector.count, 0);
}
} // namespace

TEST (HoldDetectors, HoldForOnePeriodIncludingTheSettingSample)
{
    // The peak detector holds 0 dB from an input of 1.0, and silence then reads -96. The
    // gain-reduction detector holds -12, and an idle 0 then reads 0.
    expectHeldForOneSecond<MaxValueDetector<1, -96>> (1.0, 0.0, 0.0, -96.0);
    expectHeldForOneSecond<GrMaxValueDetector<1, -96>> (-12.0, 0.0, -12.0, 0.0);
}

TEST (HoldDetectors, PreparingKeepsTheHeldValueAndCountsOnAgainstTheNewPeriod)
{
    MaxValueDetector<1, -96> detector;
    detector.process (0.5);
    for (int i = 0; i < 99; ++i)
        detector.process (0.0);

    // The 100 samples counted so far survive the rate change. So at 48000 Hz the value is held
    // through sample 47999 overall and released on sample 48000.
    detector.setSampleRate (48000.0);
    EXPECT_EQ (detector.value, 20.0 * std::log10 (0.5));
    EXPECT_EQ (detector.count, 100);

    for (int i = 0; i < 48000 - 101; ++i)
        detector.process (0.0);
    EXPECT_EQ (detector.value, 20.0 * std::log10 (0.5));
    detector.process (0.0);
    EXPECT_EQ (detector.value, -96.0);
}

TEST (HoldDetectors, AfterReleasingAQuieterPeakIsHeld)
{
    MaxValueDetector<1, -96> detector;
    // At 100 Hz the 0.9 peak is released after 100 samples. The next, quieter input is then held
    // on its own.
    detector.setSampleRate (100.0);
    detector.process (0.9);
    for (int i = 0; i < 99; ++i)
        detector.process (0.0);
    ASSERT_EQ (detector.value, -96.0);

    detector.process (0.1);
    EXPECT_EQ (detector.value, 20.0 * std::log10 (0.1));

    // Also after the value was set from outside.
    detector.value = 0.0;
    // 0.5 (about -6 dB) does not replace the 0 dB written from outside. After reset, even 0.05 is
    // held.
    detector.process (0.5);
    EXPECT_EQ (detector.value, 0.0);
    detector.reset();
    detector.process (0.05);
    EXPECT_EQ (detector.value, 20.0 * std::log10 (0.05));
}

TEST (HoldDetectors, PeakLevelIsFlooredAtMinus96)
{
    // 10^-4.8 is the amplitude of -96 dB. Inputs just under it in either sign read -96, and inputs
    // just over it read their own level.
    const double floorGain = std::pow (10.0, -4.8);
    struct Case
    {
        double amplitude, expectedDb;
    };
    const Case cases[] = {
        {0.0, -96.0},
        {0.99 * floorGain, -96.0},
        {-0.99 * floorGain, -96.0},
        {1.01 * floorGain, 20.0 * std::log10 (1.01 * floorGain)},
        {-0.5, 20.0 * std::log10 (0.5)},
        {2.0, 20.0 * std::log10 (2.0)},
    };
    for (const Case& c : cases)
    {
        MaxValueDetector<1, -96> detector;
        detector.process (c.amplitude);
        EXPECT_EQ (detector.value, c.expectedDb) << "amplitude " << c.amplitude;
    }
}

TEST (HoldDetectors, GainReductionIsClampedAndZeroIsNotADeeperValue)
{
    struct Case
    {
        double input, expectedHeld;
    };
    // Inputs below -96 clamp to -96 and positive ones to 0. An input of 0 stays 0 rather than
    // counting as deeper reduction.
    for (const Case c : {Case{-120.0, -96.0}, Case{-96.0, -96.0}, Case{-3.5, -3.5}, Case{0.0, 0.0},
                         Case{4.0, 0.0}})
    {
        GrMaxValueDetector<1, -96> detector;
        detector.reset();
        detector.process (c.input);
        EXPECT_EQ (detector.value, c.expectedHeld) << "input " << c.input;
    }
}
