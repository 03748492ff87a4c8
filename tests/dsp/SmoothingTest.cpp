/*
 * Tests the one-pole smoother, the envelope follower and the smoothed parameter against
 * closed-form results. A SmootherGeneric is built from a time in milliseconds and a start value,
 * and each process() call moves current toward the target by a fixed coefficient. settled()
 * reports true only once a step leaves the value where the previous one stood. Envelope steps a
 * state toward its input with separate rise and fall times and a chosen log residual. Its masked,
 * branching and paired forms are checked to give bit-identical results.
 */
#include "Envelope.h"
#include "SmoothedParam.h"
#include "SmootherGeneric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Vexor::Smoothing::SmootherGeneric;

namespace
{
// The exponent of the share left after the smoothing time: exp(-4.605) is about 0.01, so 99 % of a
// step is covered.
constexpr double onePercent = -4.605;
// Used as a log residual, so exp of it is the share of a step still left after the envelope's
// time.
constexpr double timeConstant = -1.00239343;
} // namespace

TEST (SmootherGeneric, TwentyMillisecondsCoverNinetyNinePercentIn882Samples)
{
    SmootherGeneric<double> smoother{20.0, 0.0};
    // 20 ms at the default rate is 882 samples, so each step keeps exp(-4.605 / 882) of the
    // remaining distance.
    EXPECT_DOUBLE_EQ (smoother.coefficient, 1.0 - std::exp (onePercent / 882.0));

    double value = 0.0;
    for (int i = 0; i < 882; ++i)
        value = smoother.process (1.0);

    // After 882 steps from 0 toward 1, the remaining distance is exp(-4.605 / 882) raised to the
    // 882nd power, which is exp(-4.605).
    EXPECT_NEAR (1.0 - value, std::exp (onePercent), 1e-12);
    EXPECT_NEAR (value, 0.99, 1e-5);
}

TEST (SmootherGeneric, UpdateCoefficientMarksTheNextStepAsUnsettled)
{
    struct Case
    {
        double current, expectedPrevious;
    };
    // In each case the expected previous differs from current, so the next settled() check cannot
    // succeed straight away.
    for (const Case c : {Case{0.0, 1.0}, Case{0.5, -0.5}, Case{-2.0, 2.0}})
    {
        SmootherGeneric<double> smoother{20.0, 0.25};
        smoother.current = c.current;
        smoother.updateCoefficient();
        EXPECT_EQ (smoother.previous, c.expectedPrevious) << "current " << c.current;
    }
}

TEST (SmootherGeneric, SettlesOneStepAfterTheValueStopsChanging)
{
    struct Case
    {
        const char* name;
        double timeMs, start, target;
        int settlingStep; // 1-based
    };
    // settlingStep counts the process() calls until settled() first turns true, starting from 1.
    const Case cases[] = {
        // Lands at once, but the step after still compares against the old start value.
        {"zero time", 0.0, 0.0, 0.7, 3},
        {"target equals start", 20.0, 0.5, 0.5, 2},
        {"zero start and target", 20.0, 0.0, 0.0, 2},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmootherGeneric<double> smoother{c.timeMs, c.start};
        for (int step = 1; step <= c.settlingStep; ++step)
        {
            const double value = smoother.process (c.target);
            EXPECT_EQ (smoother.settled(), step == c.settlingStep) << "step " << step;
            // With zero time, every output is the target itself from the first step on.
            if (c.timeMs == 0.0)
            {
                EXPECT_EQ (value, c.target);
            }
        }
        EXPECT_EQ (smoother.current, c.target);
        EXPECT_EQ (smoother.previous, c.target);
    }
}

TEST (SmootherGeneric, GlideSnapsExactlyOntoTargetOnceItStalls)
{
    struct Case
    {
        double start, target, rate;
    };
    for (const Case c :
         {Case{0.0, 1.0, 44100.0}, Case{1.0, 0.3, 44100.0}, Case{0.5623, 1.0, 192000.0}})
    {
        SCOPED_TRACE (testing::Message() << c.start << " -> " << c.target << " at " << c.rate);
        SmootherGeneric<double> smoother{20.0, c.start};
        smoother.setSampleRate (c.rate);

        std::vector<double> outputs;
        // The step cap ends the loop if the glide never settles, and the ASSERT below then fails.
        while (!smoother.settled() && outputs.size() < 1000000)
            outputs.push_back (smoother.process (c.target));

        ASSERT_TRUE (smoother.settled());
        const size_t n = outputs.size();
        ASSERT_GE (n, 3u);
        EXPECT_EQ (outputs[n - 1], c.target);
        // The last step snaps onto the target. The two outputs before it are equal, which shows
        // that rounding had already stopped the glide.
        EXPECT_EQ (outputs[n - 2], outputs[n - 3]) << "settled before the glide stalled";
        // Every earlier step must have moved. A stall before the last two steps would mean the
        // glide stopped without snapping.
        for (size_t i = 1; i + 2 < n; ++i)
            ASSERT_NE (outputs[i], outputs[i - 1])
                << "stalled at step " << i + 1 << " without settling";
    }
}

TEST (SmootherGeneric, NanTargetKeepsMovingAndNeverSettles)
{
    SmootherGeneric<double> smoother{20.0, 0.0};
    for (int i = 0; i < 5; ++i)
    {
        // A NaN target makes every output NaN, and the test expects settled() to stay false
        // throughout.
        EXPECT_TRUE (std::isnan (smoother.process (std::numeric_limits<double>::quiet_NaN())));
        EXPECT_FALSE (smoother.settled());
    }
}

TEST (Envelope, CoversItsShareOfAStepInItsTime)
{
    struct Case
    {
        const char* name;
        double rate, timeMs, logResidual;
        bool rising;
    };
    const Case cases[] = {
        {"attack, one time constant", 44100.0, 10.0, timeConstant, true},
        {"release, 99 %", 44100.0, 100.0, onePercent, false},
        {"release after a rate change", 96000.0, 1000.0, timeConstant, false},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        Envelope env{c.timeMs, c.timeMs, c.logResidual};
        env.setSampleRate (c.rate);
        env.state = c.rising ? 0.0 : 1.0;
        const double target = c.rising ? 1.0 : 0.0;

        // For example, 10 ms at 44100 Hz is 441 samples, and 1000 ms at 96000 Hz is 96000 samples.
        const int samples = static_cast<int> (std::lround (c.timeMs * 0.001 * c.rate));
        for (int i = 0; i < samples; ++i)
            env.process (target);

        // After exactly its time, the gap to the target is the chosen residual: about 0.01 for
        // onePercent.
        EXPECT_NEAR (std::abs (target - env.state), std::exp (c.logResidual), 1e-9);
    }
}

TEST (Envelope, ZeroTimeFollowsInstantlyAndNanIsIgnored)
{
    Envelope env{0.0, 0.0, onePercent};
    EXPECT_EQ (env.process (0.8), 0.8);
    EXPECT_EQ (env.process (-0.25), -0.25);
    // A NaN input leaves the state unchanged, so the output repeats the last value, -0.25.
    EXPECT_EQ (env.process (std::numeric_limits<double>::quiet_NaN()), -0.25);

    // The fourth argument sets the starting state, and NaN leaves it at 3.0 even with nonzero
    // times.
    Envelope slow{50.0, 500.0, timeConstant, 3.0};
    EXPECT_EQ (slow.process (std::numeric_limits<double>::quiet_NaN()), 3.0);
}

// The masked step, the branching step and the pair of followers are the same arithmetic.
TEST (Envelope, AllFormsOfTheStepAgree)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The inputs cover repeats, signed zeros, a tiny value and NaN, so every branch of the step is
    // taken.
    const double inputs[] = {0.5, 0.5, 0.2, 0.9, nan, 0.9, -0.3, 0.0, -0.0, 1e-300, 4.0, nan, 3.9};
    Envelope masked{5.0, 80.0, timeConstant, 0.1};
    // The copies are made before any step, so each pair of followers starts from the same state.
    Envelope branching = masked;
    Envelope other{0.0, 300.0, onePercent, 0.7};
    Envelope otherBranching = other;
    EnvelopePair pair (masked, other);
    for (const double x : inputs)
    {
        const double a = masked.process (x);
        const double b = otherBranching.processSteady (x);
        const Vexor::DoublePair both = pair.process (x);
        ASSERT_EQ (a, branching.processSteady (x)) << "input " << x;
        ASSERT_EQ (b, other.process (x)) << "input " << x;
        ASSERT_EQ (both.first(), a) << "input " << x;
        ASSERT_EQ (both.second(), b) << "input " << x;
    }
}

TEST (SmootherGeneric, RunOfStepsMatchesSingleStepsAndTellsWhenItWasSteady)
{
    struct Case
    {
        const char* name;
        double start, target;
        int warmUp;
        bool steady;
    };
    const Case cases[] = {
        {"gliding", 0.0, 1.0, 0, false},
        {"settling inside the run", 0.0, 1.0, 3500, false},
        {"at rest", 0.0, 1.0, 20000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmootherGeneric<double> run{20.0, c.start};
        // 3500 steps leave the glide still moving and settling inside the 64-step run; 20000 steps
        // bring it to rest.
        for (int i = 0; i < c.warmUp; ++i)
            run.process (c.target);
        // The copy is taken after the warm-up so that both smoothers start the comparison from the
        // same state.
        SmootherGeneric<double> single = run;

        double values[64];
        // The run's return value is expected to be true only when the smoother was already at
        // rest.
        EXPECT_EQ (run.process (c.target, values, 64), c.steady);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (values[i], single.process (c.target)) << "step " << i;
        EXPECT_EQ (run.current, single.current);
        EXPECT_EQ (run.previous, single.previous);
        EXPECT_EQ (run.settled(), single.settled());
    }
}

TEST (SmoothedParam, StartsAtUnityAndGlidesToAStoredTarget)
{
    SmoothedParam param;
    // A fresh parameter's first output is exactly 1.0.
    EXPECT_EQ (param.process(), 1.0);

    param.target.store (0.5);
    double value = 1.0;
    for (int i = 0; i < 882; ++i)
        value = param.process();
    // 882 samples cover 99 % of the 0.5 step, leaving 0.5 times exp(-4.605) above the target.
    EXPECT_NEAR (value - 0.5, 0.5 * std::exp (onePercent), 1e-6);
}
