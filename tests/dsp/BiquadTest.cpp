/*
 * Tests Biquad and StereoBiquadChain through their public fields and processSample. One helper
 * evaluates a channel's transfer function on the unit circle, so responses can be checked in dB.
 * Another makes a channel pass its input through, so flushing can be tested on its own. The tests
 * cover silence before the first design, the Q convention, shelf gains, flushing of tiny outputs,
 * per-channel state across update and prepare, stability for corners at or above half the rate,
 * and a chain matching its filters run one after another.
 */
#include "Biquad.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace
{
// 2π rounded to eleven decimals.
constexpr double twoPi = 6.28318530718;

// Evaluates H = (b0 + b1 z1 + b2 z1²) / (1 + a1 z1 + a2 z1²) with z1 = e^(-jω) and ω = 2π f / fs.
// a0 is not used, so a1 and a2 are taken as already normalised. For example, f = 0 gives z1 = 1,
// so H is the DC gain (b0 + b1 + b2) / (1 + a1 + a2).
double magnitudeDb (const BiquadChannel& c, double frequency, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -twoPi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}

// Defaults every coefficient and state value, then sets a0 and b0 to 1. The later test relies on
// this making the output equal the input.
void makeIdentity (BiquadChannel& c)
{
    c = BiquadChannel{};
    c.a0 = 1.0;
    c.b0 = 1.0;
}
} // namespace

TEST (Biquad, OutputsSilenceUntilFirstUpdate)
{
    Biquad filter;
    for (const double x : {1.0, -0.5, 1000.0, 1e-3})
    {
        // A default Biquad gives exactly 0 on either channel for any input, large or small.
        EXPECT_EQ (filter.processSample (0, x), 0.0);
        EXPECT_EQ (filter.processSample (1, x), 0.0);
    }
}

// Recovers Q from the computed a0 through alpha = a0 - 1 and Q = sin ω0 / (2 alpha). A setting of
// 0.5 yields 2/3 and a setting of 1.0 yields √2.
TEST (Biquad, QSettingIsAReciprocalBandwidthInOctaves)
{
    struct Case
    {
        int32_t type;
        double q, expectedQ;
    };
    const Case cases[] = {
        {Biquad::lowPass, 0.5, 2.0 / 3.0},
        {Biquad::highPass, 0.5, 2.0 / 3.0},
        {Biquad::lowPass, 1.0, std::sqrt (2.0)},
    };
    for (const Case& c : cases)
    {
        const double frequency = 1000.0;
        const Biquad::Coefficients k =
            Biquad::calculateCoefficients (c.type, frequency, c.q, 0.0, 44100.0);
        // a0 = 1 + alpha, alpha = sin w0 / (2 Q)
        const double alpha = k.a0 - 1.0;
        const double derivedQ = std::sin (twoPi * frequency / 44100.0) / (2.0 * alpha);
        EXPECT_NEAR (derivedQ, c.expectedQ, 1e-7) << "type " << c.type << " q " << c.q;
    }
}

TEST (Biquad, ShelvesAtZeroDecibelsPassTheSignalUnchanged)
{
    for (const int32_t type : {Biquad::lowShelf, Biquad::highShelf})
    {
        Biquad shelf{type, 635.0, 1.0, 0.0};
        // At 0 dB, b0 is 1 and the numerator terms equal the denominator terms exactly. So H is 1
        // and noise must pass within 1e-12.
        EXPECT_EQ (shelf.left.b0, 1.0);
        EXPECT_EQ (shelf.left.b1, shelf.left.a1);
        EXPECT_EQ (shelf.left.b2, shelf.left.a2);

        for (const double x : testsignals::noise (512, 0.9))
            ASSERT_NEAR (shelf.processSample (1, x), x, 1e-12);
    }
}

// A 9 dB low shelf must read 9 dB at DC, 4.5 dB at 635 Hz and 0 dB at Nyquist. High shelves read
// the same values mirrored, and negative gains the same with the sign flipped.
TEST (Biquad, ShelfResponseReachesHalfItsGainAtTheCornerFrequency)
{
    struct Case
    {
        int32_t type;
        double gainDb, expectedAtDc, expectedAtNyquist;
    };
    const Case cases[] = {
        {Biquad::lowShelf, 9.0, 9.0, 0.0},
        {Biquad::lowShelf, -9.0, -9.0, 0.0},
        {Biquad::highShelf, 9.0, 0.0, 9.0},
        {Biquad::highShelf, -9.0, 0.0, -9.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << ", " << c.gainDb << " dB");
        const Biquad shelf{c.type, 635.0, 1.0, c.gainDb};
        EXPECT_NEAR (magnitudeDb (shelf.left, 635.0, 44100.0), c.gainDb / 2.0, 1e-6);
        EXPECT_NEAR (magnitudeDb (shelf.left, 0.0, 44100.0), c.expectedAtDc, 1e-6);
        EXPECT_NEAR (magnitudeDb (shelf.left, 22050.0, 44100.0), c.expectedAtNyquist, 1e-6);
        EXPECT_EQ (shelf.left.b0, shelf.right.b0);
    }
}

TEST (Biquad, FlushesOutputsBelowTheSmallestNormalDouble)
{
    struct Case
    {
        double x, expected;
    };
    // The flush threshold lies between 2.22506e-308, which is zeroed, and 2.225072e-308, which
    // passes though still subnormal. Sign makes no difference.
    const Case cases[] = {
        {1e-310, 0.0},
        {-1e-310, 0.0},
        {2.22506e-308, 0.0},
        // Still subnormal, but above the flush threshold.
        {2.225072e-308, 2.225072e-308},
        {-2.3e-308, -2.3e-308},
        {1e-300, 1e-300},
    };
    for (const Case& c : cases)
    {
        // A fresh filter per case, so no state carries over from the previous case.
        Biquad filter;
        makeIdentity (filter.left);
        EXPECT_EQ (filter.processSample (0, c.x), c.expected) << "x " << c.x;
        // y1 keeps the flushed output, while x1 keeps the raw input.
        EXPECT_EQ (filter.left.y1, c.expected);
        EXPECT_EQ (filter.left.x1, c.x) << "the input is stored as it came";
    }
}

// Channel 0 reacts while channel 1 stays at 0, so state is per channel. update after a frequency
// change keeps that state. prepare clears it and redesigns for the new rate with the stored
// settings.
TEST (Biquad, StateIsPerChannelKeptByUpdateAndClearedByPrepare)
{
    Biquad filter{Biquad::lowPass, 1000.0, 0.5, 0.0};
    EXPECT_GT (filter.processSample (0, 1.0), 0.0);
    EXPECT_EQ (filter.processSample (1, 0.0), 0.0);

    filter.frequency = 2000.0;
    filter.update();
    EXPECT_NE (filter.processSample (0, 0.0), 0.0) << "retuning must not clear the state";
    EXPECT_EQ (filter.processSample (1, 0.0), 0.0);

    filter.prepare (48000.0);
    EXPECT_EQ (filter.processSample (0, 0.0), 0.0);
    EXPECT_EQ (filter.left.b0,
               Biquad::calculateCoefficients (Biquad::lowPass, 2000.0, 0.5, 0.0, 48000.0).b0);
}

// The engine's fixed corners (20 kHz, 10 kHz) lie above half of the lower host rates.
TEST (Biquad, CornersAtOrAboveHalfTheRateGiveStableFilters)
{
    struct Design
    {
        int32_t type;
        double q, gainDb;
    };
    const Design designs[] = {
        {Biquad::lowPass, 0.5, 0.0},   {Biquad::highPass, 0.5, 0.0},   {Biquad::lowShelf, 1.0, 9.0},
        {Biquad::highShelf, 1.0, 9.0}, {Biquad::highShelf, 1.0, -9.0}, {Biquad::peak, 1.0, 6.0},
    };
    // Every mix of six low rates, four corners and six designs must satisfy both checks. The poles
    // must lie inside the unit circle, and every impulse-response sample from 3000 to 3999 must
    // stay under 1e-9.
    for (const double rate : {8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0})
        for (const double corner : {0.5 * rate, 10000.0, 20000.0, 30000.0})
            for (const Design& d : designs)
            {
                SCOPED_TRACE (testing::Message()
                              << "type " << d.type << ", " << corner << " Hz at " << rate << " Hz");
                Biquad filter{d.type, corner, d.q, d.gainDb};
                filter.prepare (rate);
                const BiquadChannel& c = filter.left;
                // The poles of 1 + a1 z^-1 + a2 z^-2 lie inside the unit circle.
                EXPECT_LT (std::abs (c.a2), 1.0);
                // |a2| < 1 and |a1| < 1 + a2 together form the stability triangle of a
                // second-order denominator.
                EXPECT_LT (std::abs (c.a1), 1.0 + c.a2);

                // tail keeps the largest magnitude seen over samples 3000..3999.
                double tail = 0.0;
                for (int i = 0; i < 4000; ++i)
                {
                    const double y = filter.processSample (0, i == 0 ? 1.0 : 0.0);
                    if (i >= 3000)
                        tail = std::max (tail, std::abs (y));
                }
                EXPECT_LT (tail, 1e-9);
            }

    // Below the cap a corner stays where it was asked for: a q 0.5 low-pass is 3.52 dB
    // down at its corner, also at 20 kHz of 44.1 kHz.
    Biquad highest{Biquad::lowPass, 20000.0, 0.5, 0.0};
    highest.prepare (44100.0);
    EXPECT_NEAR (magnitudeDb (highest.left, 20000.0, 44100.0), -3.52, 0.01);
}

// A chain run as one keeps to what its filters would do one by one, 0 dB filters
// included, and hands back states they can carry on from.
TEST (StereoBiquadChain, MatchesItsFiltersRunOneByOne)
{
    Biquad lowShelf{Biquad::lowShelf, 250.0, 1.0, -6.0};
    Biquad flatShelf{Biquad::highShelf, 635.0, 1.0, 0.0};
    Biquad highPass{Biquad::highPass, 300.0, 0.5, 0.0};
    Biquad lowPass{Biquad::lowPass, 3000.0, 0.5, 0.0};
    std::array<Biquad*, 4> filters{&lowShelf, &flatShelf, &highPass, &lowPass};
    for (Biquad* f : filters)
        f->prepare (48000.0);
    // Copies are made after prepare, so they start with the same coefficients and state as the
    // originals. Run one after another on each channel, they form the reference.
    std::array<Biquad, 4> alone{lowShelf, flatShelf, highPass, lowPass};

    const auto left = testsignals::noise (300, 0.8, 5);
    const auto right = testsignals::noise (300, 0.8, 6);
    const auto runAlone = [&alone] (double x, int channel)
    {
        for (Biquad& f : alone)
            x = f.processSample (channel, x);
        return x;
    };

    // Two passes of 150 samples each. The second chain is built from the filters after storeState,
    // so it must carry on from where the first pass ended.
    for (int pass = 0; pass < 2; ++pass)
    {
        StereoBiquadChain<4> chain (filters);
        ASSERT_TRUE (chain.linked());
        EXPECT_EQ (chain.size(), 3u) << "the 0 dB shelf drops out";
        for (size_t i = 0; i < 150; ++i)
        {
            // k runs over 0..149 in the first pass and 150..299 in the second, within the 300
            // noise samples.
            const size_t k = pass * 150 + i;
            const Vexor::DoublePair y =
                chain.process<3> (Vexor::DoublePair::of (left[k], right[k]));
            // The chain sums each filter's terms in its own order.
            ASSERT_NEAR (y.first(), runAlone (left[k], 0), 1e-12) << "sample " << k;
            ASSERT_NEAR (y.second(), runAlone (right[k], 1), 1e-12) << "sample " << k;
        }
        chain.storeState();
    }

    // A filter of the chain run on its own no longer fits the chain's states.
    highPass.processSample (0, 0.3);
    EXPECT_FALSE (StereoBiquadChain<4> (filters).linked());
}
