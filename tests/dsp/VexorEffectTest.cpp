#include "VexorEffect.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace
{
const double ceilingGain = std::pow (10.0, -0.1 / 20.0);

void applyHeavySettings (KVComp& comp)
{
    comp.amount = 0.9;
    comp.ratio = 20.0;
    comp.harmonics = 0.5;
    comp.harmonicsCompensation = 0.28;
    comp.autoGain = 0.9;
    comp.attackMs = 5.0;
    comp.releaseMs = 80.0;
    comp.updateStyle();
    comp.tiltLowShelf.gainDb = 4.5;
    comp.tiltLowShelf.update();
    comp.tiltHighShelf.gainDb = -4.5;
    comp.tiltHighShelf.update();
}

void applyHeavySettings (VexorEffect& effect)
{
    effect.mix = 0.7;
    effect.amount = 0.9;
    applyHeavySettings (effect.compressor);
    for (Biquad* shelf : {&effect.shapeHighShelf, &effect.shapeLowShelf})
    {
        shelf->gainDb = 6.0;
        shelf->update();
    }
    effect.punch.amount = 0.6;
    effect.wetGain.target.store (0.5623);
}

void snapOn (Vexor::Smoothing::SmootherGeneric<double>& smoother)
{
    smoother.current = 1.0;
    smoother.updateCoefficient();
}

// Runs a constant stereo sample through the output stage for a second and a half: past the
// peak hold's restart after a second, so that it holds the steady output.
void settleOutputStage (VexorEffect& effect, double inL, double inR, double& outL, double& outR)
{
    for (int i = 0; i < 66150; ++i)
    {
        outL = inL;
        outR = inR;
        effect.processOutput (outL, outR, 2);
    }
}
} // namespace

TEST (VexorEffect, MonoIsProcessedExactlyLikeCentredStereo)
{
    auto mono = std::make_unique<VexorEffect>();
    auto stereo = std::make_unique<VexorEffect>();
    for (VexorEffect* e : {mono.get(), stereo.get()})
    {
        applyHeavySettings (*e);
        e->prepare (88200.0);
        e->prepareOutput (44100.0);
    }

    for (const double x : testsignals::drumHits (30000, 44100.0, 1.5))
    {
        double monoL = x, monoR = 0.0;
        mono->process (monoL, monoR, 1);
        mono->processOutput (monoL, monoR, 1);

        double stereoL = x, stereoR = x;
        stereo->process (stereoL, stereoR, 2);
        stereo->processOutput (stereoL, stereoR, 2);

        ASSERT_EQ (monoL, stereoL);
    }

    EXPECT_EQ (mono->compressor.gainReductionMeterDb, stereo->compressor.gainReductionMeterDb);
    EXPECT_EQ (mono->grHold.value, stereo->grHold.value);
    EXPECT_EQ (mono->outputPeakHold.value, stereo->outputPeakHold.value);
    EXPECT_EQ (mono->outputMeter.levelDb, stereo->outputMeter.levelDb);
    EXPECT_LT (mono->grHold.value, -1.0) << "the signal should have been compressed";
}

// A bypass at rest passes samples through untouched and the meters stand still, while the
// level followers go on exactly as in an engine that was never bypassed, so that coming back
// does not start from what they heard before the bypass.
TEST (VexorEffect, SettledBypassPassesSamplesUnchangedFreezesMetersAndKeepsFollowing)
{
    auto effect = std::make_unique<VexorEffect>();
    auto alwaysOn = std::make_unique<VexorEffect>();
    for (auto* e : {effect.get(), alwaysOn.get()})
    {
        applyHeavySettings (*e);
        e->prepare (44100.0);
        e->prepareOutput (44100.0);
    }
    const auto both = [&] (double l, double r, double& outL, double& outR)
    {
        double onL = l, onR = r;
        alwaysOn->process (onL, onR, 2);
        alwaysOn->processOutput (onL, onR, 2);
        outL = l;
        outR = r;
        effect->process (outL, outR, 2);
        effect->processOutput (outL, outR, 2);
    };

    const auto signal = testsignals::drumHits (22050, 44100.0, 1.5);
    double l = 0.0, r = 0.0;
    for (const double x : signal)
        both (x, -x, l, r);

    effect->active = false;
    size_t i = 0;
    do
    {
        both (signal[i % signal.size()], 0.5, l, r);
        ++i;
    } while (i < 1000000 && !effect->bypassHasSettled());
    ASSERT_TRUE (effect->bypassHasSettled());

    const double grMeter = effect->compressor.gainReductionMeterDb;
    const double grHeld = effect->grHold.value;
    const int grCount = effect->grHold.count;
    const double peakHeld = effect->outputPeakHold.value;
    const int peakCount = effect->outputPeakHold.count;
    const double level = effect->outputMeter.levelDb;
    ASSERT_GT (effect->limiter.envelope.state, 1.0);

    // Quieter than before, so that followers left standing would be far off.
    for (const double x : signal)
    {
        both (0.1 * x, 0.025 * x, l, r);
        ASSERT_EQ (l, 0.1 * x);
        ASSERT_EQ (r, 0.025 * x);
    }

    EXPECT_EQ (effect->compressor.gainReductionMeterDb, grMeter);
    EXPECT_EQ (effect->grHold.value, grHeld);
    EXPECT_EQ (effect->grHold.count, grCount);
    EXPECT_EQ (effect->outputPeakHold.value, peakHeld);
    EXPECT_EQ (effect->outputPeakHold.count, peakCount);
    EXPECT_EQ (effect->outputMeter.levelDb, level);

    EXPECT_EQ (effect->compressor.grEnvelope.state, alwaysOn->compressor.grEnvelope.state);
    EXPECT_EQ (effect->punch.fastEnvelope.state, alwaysOn->punch.fastEnvelope.state);
    EXPECT_EQ (effect->punch.slowEnvelope.state, alwaysOn->punch.slowEnvelope.state);
    EXPECT_EQ (effect->compressor.amountSmoother.current,
               alwaysOn->compressor.amountSmoother.current);
    // Nothing reaches the limiter: it has let go.
    EXPECT_LT (effect->limiter.envelope.state, 1e-6);
}

// Bypass fades between the finished output and the dry pair, so no sample of a fade is
// louder than both; a run in which the fade comes to rest gives the dry pair from there on.
TEST (VexorEffect, BypassFadesStayWithinTheFinishedOutputAndTheDryPair)
{
    auto effect = std::make_unique<VexorEffect>();
    auto alwaysOn = std::make_unique<VexorEffect>();
    for (VexorEffect* e : {effect.get(), alwaysOn.get()})
    {
        applyHeavySettings (*e);
        e->outputGain.gain = 2.0; // the output gain after the limiter lifts the finished peaks
        e->prepare (44100.0);
        e->prepareOutput (44100.0);
    }

    const auto signal = testsignals::drumHits (22050, 44100.0, 1.0);
    const size_t runLength = 512;
    std::vector<double> dryL (runLength), dryR (runLength);
    bool restedMidRun = false;
    for (size_t start = 0; start < 12 * 44100; start += runLength)
    {
        // Off on a hit, back on after it rests, off and on again before it does.
        const double seconds = static_cast<double> (start) / 44100.0;
        effect->active =
            !((seconds >= 0.49 && seconds < 4.49) || (seconds >= 6.99 && seconds < 7.5));
        const bool restedBefore = effect->bypassHasSettled();

        std::vector<double> l (runLength), r (runLength), onL (runLength), onR (runLength);
        for (size_t i = 0; i < runLength; ++i)
        {
            const double x = signal[(start + i) % signal.size()];
            dryL[i] = l[i] = onL[i] = x;
            dryR[i] = r[i] = onR[i] = -0.7 * x;
        }
        effect->processSamples (l.data(), r.data(), runLength, 2);
        effect->processOutputSamples (l.data(), r.data(), runLength, 2, dryL.data(), dryR.data());
        alwaysOn->processSamples (onL.data(), onR.data(), runLength, 2);
        alwaysOn->processOutputSamples (onL.data(), onR.data(), runLength, 2);

        const bool following = seconds < 4.49; // the same state as the one never bypassed
        for (size_t i = 0; i < runLength; ++i)
        {
            const double louder =
                following ? std::max ({std::abs (onL[i]), std::abs (onR[i]), std::abs (dryL[i]),
                                       std::abs (dryR[i])})
                          : std::max ({2.0 * ceilingGain, std::abs (dryL[i]), std::abs (dryR[i])});
            ASSERT_LE (std::max (std::abs (l[i]), std::abs (r[i])), louder * (1.0 + 1e-12))
                << "sample " << start + i;
        }
        if (!restedBefore && effect->bypassHasSettled())
        {
            restedMidRun = true;
            EXPECT_EQ (l.back(), dryL.back());
            EXPECT_EQ (r.back(), dryR.back());
        }
    }
    EXPECT_TRUE (restedMidRun);
}

// The processor hands the engine whole runs of samples. A run gives what the same samples
// give one at a time (up to rounding: the fast functions group their inputs differently),
// whatever its length, for a mono buffer without a right channel, and across a bypass that
// settles part-way through a run.
TEST (VexorEffect, RunsOfSamplesMatchSamplesOneAtATime)
{
    // Rounding differences reach the output through the filters' poles, so they are
    // measured against the signal's scale rather than each sample's.
    const auto close = [] (double run, double single)
    { return std::abs (run - single) <= 1e-9 * std::abs (single) + 1e-9; };
    const size_t runLengths[] = {1, 3, 64, 65, 200, 513, 7, 128};

    for (const bool mono : {false, true})
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        auto bySample = std::make_unique<VexorEffect>();
        auto byRun = std::make_unique<VexorEffect>();
        for (VexorEffect* e : {bySample.get(), byRun.get()})
        {
            applyHeavySettings (*e);
            e->prepare (44100.0);
            e->prepareOutput (44100.0);
        }

        // The bypass glide only settles once it stalls deep in the subnormal range.
        const auto signal = testsignals::drumHits (200000, 44100.0, 1.2);
        std::vector<double> left (signal.size()), right (signal.size());
        for (size_t i = 0; i < signal.size(); ++i)
        {
            left[i] = signal[i];
            right[i] = mono ? 0.0 : -0.6 * signal[i];
        }
        const int channels = mono ? 1 : 2;

        bool settledWhileBypassed = false;
        int holdsCompared = 0;
        size_t start = 0;
        for (size_t k = 0; start < signal.size(); ++k)
        {
            if (start > 20000 && start < 180000)
                bySample->active = byRun->active = false;
            else
                bySample->active = byRun->active = true;

            // The oversampled stage takes a whole run, so in the run in which the fade comes
            // to rest it goes on to the run's end, where one sample at a time it stops at
            // once: that run ends where the fade rests, so that the two freeze alike.
            size_t n = std::min (runLengths[k % std::size (runLengths)], signal.size() - start);
            if (!byRun->active && !byRun->bypassHasSettled())
            {
                auto probe = byRun->outputActiveSmoother;
                size_t untilRest = 0;
                do
                    probe.process (0.0);
                while (++untilRest < n && !probe.settled());
                n = untilRest;
            }
            std::vector<double> runLeft (left.begin() + start, left.begin() + start + n);
            std::vector<double> runRight (right.begin() + start, right.begin() + start + n);
            // At one rate the dry pair of a bypass fade is the run as it came in.
            const std::vector<double> dryLeft = runLeft, dryRight = runRight;
            byRun->processSamples (runLeft.data(), mono ? nullptr : runRight.data(), n, channels);
            byRun->processOutputSamples (runLeft.data(), mono ? nullptr : runRight.data(), n,
                                         channels, dryLeft.data(),
                                         mono ? nullptr : dryRight.data());

            for (size_t i = 0; i < n; ++i)
            {
                double l = left[start + i], r = right[start + i];
                bySample->process (l, r, channels);
                if (mono)
                    r = 0.0;
                bySample->processOutput (l, r, channels);
                ASSERT_TRUE (close (runLeft[i], l))
                    << "sample " << start + i << ": " << runLeft[i] << " vs " << l;
                if (!mono)
                {
                    ASSERT_TRUE (close (runRight[i], r))
                        << "sample " << start + i << ": " << runRight[i] << " vs " << r;
                }
            }
            ASSERT_TRUE (close (byRun->compressor.gainReductionMeterDb,
                                bySample->compressor.gainReductionMeterDb));
            ASSERT_TRUE (close (byRun->grHold.value, bySample->grHold.value));
            ASSERT_TRUE (close (byRun->outputMeter.levelDb, bySample->outputMeter.levelDb));
            // At the limiter's ceiling a rounding difference decides which sample sets a new
            // high, and so when the one-second hold restarts: holds are compared when they
            // restarted together.
            if (byRun->outputPeakHold.count == bySample->outputPeakHold.count)
            {
                ASSERT_TRUE (close (byRun->outputPeakHold.value, bySample->outputPeakHold.value));
                ++holdsCompared;
            }
            settledWhileBypassed = settledWhileBypassed || byRun->bypassHasSettled();
            start += n;
        }
        EXPECT_TRUE (settledWhileBypassed);
        EXPECT_GT (holdsCompared, 400);
    }
}

// Hosts hand over blocks of every size, and a block must sound the same whatever its size.
// The fast functions group samples in fours from where a run starts, so runs whose lengths
// are multiples of four must give exactly what long runs give, short ones included.
TEST (VexorEffect, RunsOfMultiplesOfFourMatchLongRunsExactly)
{
    const size_t runLengths[] = {64, 36, 20, 12, 60, 4, 44, 28, 512, 16, 8, 52};

    auto byLongRun = std::make_unique<VexorEffect>();
    auto byShortRun = std::make_unique<VexorEffect>();
    for (VexorEffect* e : {byLongRun.get(), byShortRun.get()})
    {
        applyHeavySettings (*e);
        e->prepare (44100.0);
        e->prepareOutput (44100.0);
    }

    const auto signal = testsignals::drumHits (44100, 44100.0, 1.2);
    std::vector<double> longLeft (signal), longRight (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        longRight[i] = -0.6 * signal[i];
    std::vector<double> shortLeft (longLeft), shortRight (longRight);

    for (size_t start = 0; start < signal.size(); start += 512)
    {
        const size_t n = std::min<size_t> (512, signal.size() - start);
        byLongRun->processSamples (&longLeft[start], &longRight[start], n, 2);
    }
    for (size_t start = 0, k = 0; start < signal.size(); ++k)
    {
        const size_t n = std::min (runLengths[k % std::size (runLengths)], signal.size() - start);
        byShortRun->processSamples (&shortLeft[start], &shortRight[start], n, 2);
        start += n;
    }

    for (size_t i = 0; i < signal.size(); ++i)
    {
        ASSERT_EQ (shortLeft[i], longLeft[i]) << "sample " << i;
        ASSERT_EQ (shortRight[i], longRight[i]) << "sample " << i;
    }
    EXPECT_EQ (byShortRun->compressor.gainReductionMeterDb.load(),
               byLongRun->compressor.gainReductionMeterDb.load());
}

TEST (VexorEffect, SoloGlidesTheBlendToFullyWetAndBack)
{
    auto solo = std::make_unique<VexorEffect>();
    auto wetOnly = std::make_unique<VexorEffect>();
    for (VexorEffect* e : {solo.get(), wetOnly.get()})
    {
        applyHeavySettings (*e);
        e->prepare (88200.0);
    }
    solo->mix = 0.3;
    solo->solo = true;
    wetOnly->mix = 1.0;

    for (const double x : testsignals::drumHits (30000, 88200.0, 1.0))
    {
        double soloL = x, soloR = 0.5 * x;
        solo->process (soloL, soloR, 2);
        double wetL = x, wetR = 0.5 * x;
        wetOnly->process (wetL, wetR, 2);
        ASSERT_EQ (soloL, wetL);
        ASSERT_EQ (soloR, wetR);
    }
    EXPECT_EQ (solo->mixSmoother.current, 1.0);

    solo->solo = false;
    for (int i = 0; i < 60000; ++i)
    {
        double l = 0.0, r = 0.0;
        solo->process (l, r, 2);
    }
    EXPECT_EQ (solo->mixSmoother.current, 0.3);
}

TEST (VexorEffect, MuteGlidesTheOutputToSilenceWhileMetersRun)
{
    auto effect = std::make_unique<VexorEffect>();
    effect->prepareOutput (44100.0);

    double l = 0.0, r = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        l = r = 0.5;
        effect->processOutput (l, r, 2);
    }
    ASSERT_NEAR (l, 0.5, 1e-15);
    const double levelBefore = effect->outputMeter.levelDb;

    effect->outputGain.mute = true;
    for (int i = 0; i < 882; ++i)
    {
        l = r = 0.5;
        effect->processOutput (l, r, 2);
    }
    EXPECT_NEAR (l, 0.5 * std::exp (-4.605), 1e-9) << "20 ms to 99 %";

    for (int i = 0; i < 1000000 && !effect->outputGain.smoother.settled(); ++i)
    {
        l = r = 0.5;
        effect->processOutput (l, r, 2);
    }
    l = r = 0.5;
    effect->processOutput (l, r, 2);
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (r, 0.0);
    EXPECT_EQ (effect->outputPeakHold.value, -96.0);
    EXPECT_LT (effect->outputMeter.levelDb, levelBefore - 20.0);
}

// From the first sample of a new engine on: a host may render loud audio at once.
TEST (VexorEffect, LimiterHoldsTheCeiling)
{
    struct Case
    {
        double inL, inR, outL, outR;
    };
    const Case cases[] = {
        {0.5, -0.25, 0.5, -0.25},
        {1.0, 1.0, ceilingGain, ceilingGain},
        {2.0, -2.0, ceilingGain, -ceilingGain},
        {8.0, 2.0, ceilingGain, ceilingGain / 4.0},
        {-0.5, 4.0, -ceilingGain / 8.0, ceilingGain},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inL << ", " << c.inR);
        auto effect = std::make_unique<VexorEffect>();
        effect->prepareOutput (44100.0);

        double l = c.inL, r = c.inR;
        effect->processOutput (l, r, 2);
        EXPECT_NEAR (l, c.outL, 1e-12);
        EXPECT_NEAR (r, c.outR, 1e-12);

        settleOutputStage (*effect, c.inL, c.inR, l, r);
        EXPECT_NEAR (l, c.outL, 1e-12);
        EXPECT_NEAR (r, c.outR, 1e-12);
        EXPECT_NEAR (effect->outputPeakHold.value,
                     20.0 * std::log10 ((std::abs (c.outL) + std::abs (c.outR)) * 0.5), 1e-9);
    }
}

TEST (VexorEffect, PunchAtZeroLeavesTheWetPathUntouched)
{
    struct Case
    {
        double punchAmount;
        bool expectIdentical;
    };
    for (const Case c : {Case{0.0, true}, Case{0.6, false}})
    {
        SCOPED_TRACE (testing::Message() << "punch " << c.punchAmount);
        auto effect = std::make_unique<VexorEffect>();
        applyHeavySettings (*effect);
        effect->punch.amount = c.punchAmount;
        effect->wetGain.target.store (1.0);
        effect->mix = 1.0;
        effect->prepare (88200.0);
        snapOn (effect->activeSmoother);
        snapOn (effect->mixSmoother);

        // The same chain without the punch stage.
        auto compressor = std::make_unique<KVComp>();
        applyHeavySettings (*compressor);
        compressor->prepare (88200.0);
        Biquad highShelf{Biquad::highShelf, 10000.0, 1.0, 6.0};
        Biquad lowShelf{Biquad::lowShelf, 100.0, 1.0, 6.0};
        highShelf.prepare (88200.0);
        lowShelf.prepare (88200.0);

        double largestDifference = 0.0;
        for (const double x : testsignals::drumHits (40000, 88200.0, 0.8))
        {
            double l = x, r = -0.3 * x;
            effect->process (l, r, 2);

            double refL = x, refR = -0.3 * x;
            compressor->processSample (refL, refR);
            refL = highShelf.processSample (0, refL);
            refR = highShelf.processSample (1, refR);
            refL = lowShelf.processSample (0, refL);
            refR = lowShelf.processSample (1, refR);

            if (c.expectIdentical)
            {
                // The engine sums each filter's products in its own order, so the two
                // chains part only by rounding (which the low shelf's poles enlarge).
                ASSERT_NEAR (l, refL, 1e-10);
                ASSERT_NEAR (r, refR, 1e-10);
            }
            // Punch only ever raises the signal.
            ASSERT_GE (std::abs (l), std::abs (refL) - 1e-10);
            largestDifference = std::max (largestDifference, std::abs (l - refL));
        }
        if (!c.expectIdentical)
        {
            EXPECT_GT (largestDifference, 1e-2);
        }
    }
}

TEST (VexorEffect, PreparingKeepsGlidesEnvelopesAndMetersButClearsFilters)
{
    auto effect = std::make_unique<VexorEffect>();
    applyHeavySettings (*effect);
    effect->prepare (88200.0);
    effect->prepareOutput (44100.0);
    for (const double x : testsignals::drumHits (20000, 88200.0, 1.5))
    {
        double l = x, r = x;
        effect->process (l, r, 2);
        effect->processOutput (l, r, 2);
    }

    const VexorEffect& e = *effect;
    const auto carriedValues = [&e]
    {
        return std::array<double, 10>{e.mixSmoother.current,
                                      e.activeSmoother.current,
                                      e.compressor.amountSmoother.current,
                                      e.compressor.grEnvelope.state,
                                      e.compressor.gainReductionMeterDb,
                                      e.punch.slowEnvelope.state,
                                      e.grHold.value,
                                      e.outputPeakHold.value,
                                      e.outputMeter.levelDb,
                                      e.limiter.envelope.state};
    };
    const auto kept = carriedValues();

    effect->prepare (176400.0);
    effect->prepareOutput (44100.0);

    const auto after = carriedValues();
    for (size_t i = 0; i < std::size (kept); ++i)
        EXPECT_EQ (after[i], kept[i]) << "value " << i;

    EXPECT_EQ (e.grHold.periodSamples, 176400.0);
    for (const Biquad* f : {&e.shapeHighShelf, &e.shapeLowShelf, &e.compressor.sidechainLowShelf,
                            &e.compressor.tiltLowShelf, &e.compressor.tiltHighShelf,
                            &e.compressor.loPreserveHighPass, &e.compressor.hiPreserveLowPass})
    {
        EXPECT_EQ (f->sampleRate, 176400.0);
        for (const BiquadChannel* c : {&f->left, &f->right})
            EXPECT_TRUE (c->x1 == 0.0 && c->x2 == 0.0 && c->y1 == 0.0 && c->y2 == 0.0);
    }
}

// A non-finite sample would stay in the filters and envelopes for good; both stages read
// it as silence, on either channel, so the output is what a 0 there would give.
TEST (VexorEffect, NonFiniteInputIsReadAsSilence)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double left, right;
    };
    const Case cases[] = {{inf, 0.3}, {-inf, -inf}, {0.2, nan}, {nan, -inf}};
    const auto silenced = [] (double x) { return std::isfinite (x) ? x : 0.0; };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.left << ", " << c.right);
        auto poisoned = std::make_unique<VexorEffect>();
        auto clean = std::make_unique<VexorEffect>();
        for (VexorEffect* e : {poisoned.get(), clean.get()})
        {
            applyHeavySettings (*e);
            e->prepare (88200.0);
            e->prepareOutput (88200.0);
        }

        // Loud enough for the limiter, so one channel's sample decides the other's gain.
        const auto signal = testsignals::drumHits (30000, 88200.0, 1.5);
        constexpr size_t hit = 10000;
        constexpr size_t run = 64;
        for (size_t start = 0; start < signal.size(); start += run)
        {
            std::vector<double> in[2];
            for (size_t i = start; i < std::min (start + run, signal.size()); ++i)
            {
                in[0].push_back (i == hit ? c.left : signal[i]);
                in[1].push_back (i == hit ? c.right : -0.7 * signal[i]);
            }
            const size_t n = in[0].size();
            std::vector<double> cleanIn[2] = {in[0], in[1]};
            for (auto& channel : cleanIn)
                for (double& x : channel)
                    x = silenced (x);

            // Each stage on its own, as the plug-in runs them on either side of the
            // oversampler.
            auto up = in[0], upRight = in[1], out = in[0], outRight = in[1];
            poisoned->processSamples (up.data(), upRight.data(), n, 2);
            poisoned->processOutputSamples (out.data(), outRight.data(), n, 2);
            auto cleanUp = cleanIn[0], cleanUpRight = cleanIn[1];
            auto cleanOut = cleanIn[0], cleanOutRight = cleanIn[1];
            clean->processSamples (cleanUp.data(), cleanUpRight.data(), n, 2);
            clean->processOutputSamples (cleanOut.data(), cleanOutRight.data(), n, 2);

            ASSERT_EQ (up, cleanUp) << "run at " << start;
            ASSERT_EQ (upRight, cleanUpRight) << "run at " << start;
            ASSERT_EQ (out, cleanOut) << "run at " << start;
            ASSERT_EQ (outRight, cleanOutRight) << "run at " << start;
        }
        EXPECT_TRUE (poisoned->hasFiniteState());
        EXPECT_LT (poisoned->limiter.envelope.state, 10.0);
    }
}

// Should a non-finite number get into the state some other way, reset() and a prepare
// give exactly a new engine with the same settings.
TEST (VexorEffect, ResetAfterNonFiniteStateGivesANewEngine)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::function<void (VexorEffect&)> poisons[] = {
        [nan] (VexorEffect& e) { e.compressor.grEnvelope.state = nan; },
        [inf] (VexorEffect& e) { e.compressor.hiPreserveLowPass.right.y1 = inf; },
        [nan] (VexorEffect& e) { e.compressor.amountSmoother.current = nan; },
        [inf] (VexorEffect& e) { e.compressor.gainReductionMeterDb = -inf; },
        [inf] (VexorEffect& e) { e.shapeLowShelf.left.x2 = -inf; },
        [inf] (VexorEffect& e) { e.punch.slowEnvelope.state = inf; },
        [nan] (VexorEffect& e) { e.limiter.envelope.state = nan; },
        [nan] (VexorEffect& e) { e.mixSmoother.current = nan; },
        [inf] (VexorEffect& e) { e.outputGain.smoother.previous = inf; },
        [nan] (VexorEffect& e) { e.wetGain.smoother.current = nan; },
        [nan] (VexorEffect& e) { e.outputMeter.envelope.state = nan; },
        [nan] (VexorEffect& e) { e.outputPeakHold.value = nan; },
    };
    const auto signal = testsignals::drumHits (20000, 88200.0, 1.5);

    for (const auto& poison : poisons)
    {
        SCOPED_TRACE (testing::Message() << "poison #" << (&poison - poisons));
        auto used = std::make_unique<VexorEffect>();
        auto fresh = std::make_unique<VexorEffect>();
        for (VexorEffect* e : {used.get(), fresh.get()})
            applyHeavySettings (*e);
        used->prepare (88200.0);
        used->prepareOutput (88200.0);
        for (const double x : signal)
        {
            double l = x, r = x;
            used->process (l, r, 2);
            used->processOutput (l, r, 2);
        }
        ASSERT_TRUE (used->hasFiniteState());

        poison (*used);
        EXPECT_FALSE (used->hasFiniteState());
        used->reset();
        for (VexorEffect* e : {used.get(), fresh.get()})
        {
            e->prepare (88200.0);
            e->prepareOutput (88200.0);
        }
        EXPECT_TRUE (used->hasFiniteState());

        for (const double x : signal)
        {
            double l = x, r = -x, freshL = x, freshR = -x;
            used->process (l, r, 2);
            used->processOutput (l, r, 2);
            fresh->process (freshL, freshR, 2);
            fresh->processOutput (freshL, freshR, 2);
            ASSERT_EQ (l, freshL);
            ASSERT_EQ (r, freshR);
        }
        EXPECT_EQ (used->grHold.value, fresh->grHold.value);
        EXPECT_EQ (used->outputPeakHold.value, fresh->outputPeakHold.value);
        EXPECT_EQ (used->outputMeter.levelDb, fresh->outputMeter.levelDb);
    }
}

// The bounds that start the engine afresh lie far beyond anything an input within the
// processor's limit can reach, at any settings and rate: no input ever restarts it.
TEST (VexorEffect, InputsWithinTheLimitKeepTheStateInRange)
{
    const std::function<void (VexorEffect&)> settings[] = {
        [] (VexorEffect&) {},
        [] (VexorEffect& e)
        {
            applyHeavySettings (e);
            KVComp& c = e.compressor;
            c.amount = 1.0;
            c.harmonics = 1.0;
            c.attackMs = 1.0;
            c.releaseMs = 5.0;
            c.updateStyle();
            c.hiPreserveLowPass.frequency = 635.0;
            c.loPreserveHighPass.frequency = 635.0;
            for (Biquad* f : {&c.hiPreserveLowPass, &c.loPreserveHighPass})
                f->update();
            for (Biquad* shelf : {&e.shapeHighShelf, &e.shapeLowShelf})
            {
                shelf->gainDb = 9.0;
                shelf->update();
            }
            e.mix = 1.0;
        },
        [] (VexorEffect& e)
        {
            applyHeavySettings (e);
            e.compressor.ratio = 2.0;
            e.compressor.tiltLowShelf.gainDb = -9.0;
            e.compressor.tiltHighShelf.gainDb = 9.0;
            for (Biquad* f : {&e.compressor.tiltLowShelf, &e.compressor.tiltHighShelf})
                f->update();
        },
    };
    // The largest the oversampled signal gets from input at the limit.
    const double peak = 3.9 * VexorEffect::inputLimit;
    const auto square = [peak] (int halfPeriod, int length)
    {
        std::vector<double> v (static_cast<size_t> (length));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (i / static_cast<size_t> (halfPeriod)) % 2 == 0 ? peak : -peak;
        return v;
    };
    std::vector<double> signal (4000, 0.0); // a new engine's glides, from silence
    for (int i = 0; i < 8; ++i)
    {
        signal.push_back (peak);
        signal.insert (signal.end(), 3000, 0.0);
    }
    for (const int halfPeriod : {1, 3, 20, 300, 3000})
    {
        const auto s = square (halfPeriod, 12000);
        signal.insert (signal.end(), s.begin(), s.end());
    }
    const auto n = testsignals::noise (20000, peak);
    signal.insert (signal.end(), n.begin(), n.end());
    signal.insert (signal.end(), 20000, 0.0);

    for (const double rate : {8000.0, 176400.0, 3072000.0})
        for (const auto& apply : settings)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, settings #" << (&apply - settings));
            auto e = std::make_unique<VexorEffect>();
            apply (*e);
            e->prepare (rate);
            e->prepareOutput (rate);
            constexpr size_t run = 64;
            for (size_t start = 0; start < signal.size(); start += run)
            {
                const size_t length = std::min (run, signal.size() - start);
                std::vector<double> left (signal.begin() + static_cast<std::ptrdiff_t> (start),
                                          signal.begin() +
                                              static_cast<std::ptrdiff_t> (start + length));
                std::vector<double> right = left;
                for (double& x : right)
                    x = -x;
                e->processSamples (left.data(), right.data(), length, 2);
                for (const double y : left)
                    ASSERT_LT (std::abs (y), 3e9) << start;
                e->processOutputSamples (left.data(), right.data(), length, 2);
                ASSERT_TRUE (e->hasStateInRange()) << "at sample " << start;
            }
        }
}
