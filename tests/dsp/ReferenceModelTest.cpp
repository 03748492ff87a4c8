/*
 * Drives the engine and the reference model through the same scripted scenarios and fails at the
 * first sample, meter reading or host period where they part. Each Scenario gives a host rate, an
 * oversampling factor, a channel count, a length, an input Signal, starting Settings and
 * time-ordered Events; apply writes Settings into both sides, and runSideBySide feeds both the
 * same samples, calling process once per sub-sample and processOutput once per host sample. Three
 * test groups reuse runSideBySide: the scenario list, a subset run with subnormal flushing on, and
 * every control at each end of its range across rates and factors.
 */
#include "ReferenceModel.h"
#include "VexorEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

// Runs the engine and an independently written model side by side on the same input and
// settings. The model keeps the standard library's log10, powers of ten and tanh, while
// the engine uses fast approximations of them, so every output sample and meter reading
// must agree to within 1e-6 relative (1e-9 absolute near zero) instead of bit for bit.
namespace
{
// Controls in the units a user sees; apply converts them. autoGainPct 50 maps to the model's
// initial 0.55, and attack and release equal its initial envelope times.
struct Settings
{
    bool active = true;
    bool solo = false;
    double amountPct = 50.0;
    double mixPct = 50.0;
    double ratio = 12.0;
    double harmonicsPct = 0.0;
    double attackMs = 23.0;
    double releaseMs = 80.0;
    double autoGainPct = 50.0;
    double tiltPct = 0.0;
    double loPreserveHz = 20.0;
    double hiPreserveHz = 20000.0;
    double shapePct = 0.0;
    double punchPct = 0.0;
    double outputDb = 0.0;
};

// Writes the settings into the engine the way the plug-in's parameter callbacks do,
// and the same values into the model.
void apply (const Settings& s, VexorEffect& fx, refmodel::ReferenceModel& model)
{
    const double amount = s.amountPct / 100.0;
    const double mix = s.mixPct / 100.0;
    const double harmonics = s.harmonicsPct / 100.0;
    // Auto gain spans 0.2..0.9: 50 % gives 0.55.
    const double autoGain = (s.autoGainPct / 100.0) * 0.7 + 0.2;
    // Tilt moves the two shelves in opposite directions: 100 % gives +9 dB low and -9 dB high.
    const double tiltLow = s.tiltPct * 9.0 / 100.0;
    const double tiltHigh = s.tiltPct * -9.0 / 100.0;
    const double shapeDb = 9.0 * s.shapePct / 100.0;
    // Punch 100 % gives punchAmount 0.6 and a wet gain of 10^(-0.25) ≈ 0.562, about -5 dB.
    const double punch = 0.6 * s.punchPct / 100.0;
    const double wetGain = std::pow (10.0, -s.punchPct / 400.0);
    // -32 dB and below mutes; the gain is still written.
    const bool mute = s.outputDb <= -32.0;
    const double gain = std::pow (10.0, s.outputDb / 20.0);

    fx.active = s.active;
    fx.solo = s.solo;
    fx.amount = amount;
    fx.compressor.amount = amount;
    fx.mix = mix;
    fx.compressor.ratio = s.ratio;
    fx.compressor.harmonics = harmonics;
    fx.compressor.attackMs = s.attackMs;
    // updateStyle runs after each time is written, as the parameter callbacks do.
    fx.compressor.updateStyle();
    fx.compressor.releaseMs = s.releaseMs;
    fx.compressor.updateStyle();
    fx.compressor.autoGain = autoGain;
    fx.compressor.tiltLowShelf.gainDb = tiltLow;
    // The engine's filters need update() after a field changes, while the model's setters redesign
    // on their own.
    fx.compressor.tiltLowShelf.update();
    fx.compressor.tiltHighShelf.gainDb = tiltHigh;
    fx.compressor.tiltHighShelf.update();
    fx.compressor.loPreserveHighPass.frequency = s.loPreserveHz;
    fx.compressor.loPreserveHighPass.update();
    fx.compressor.hiPreserveLowPass.frequency = s.hiPreserveHz;
    fx.compressor.hiPreserveLowPass.update();
    fx.shapeLowShelf.gainDb = shapeDb;
    fx.shapeLowShelf.update();
    fx.shapeHighShelf.gainDb = shapeDb;
    fx.shapeHighShelf.update();
    fx.punch.amount = punch;
    // The engine's wet-gain target is set through store; the model takes a plain field.
    fx.wetGain.target.store (wetGain);
    fx.outputGain.mute = mute;
    fx.outputGain.gain = gain;

    model.active = s.active;
    model.solo = s.solo;
    model.amount = amount;
    model.compressor.amount = amount;
    model.mix = mix;
    model.compressor.ratio = s.ratio;
    model.compressor.harmonics = harmonics;
    model.setAttackMs (s.attackMs);
    model.setReleaseMs (s.releaseMs);
    model.compressor.autoGain = autoGain;
    model.setTiltDb (tiltLow, tiltHigh);
    model.setLoPreserveHz (s.loPreserveHz);
    model.setHiPreserveHz (s.hiPreserveHz);
    model.setShapeDb (shapeDb);
    model.punchAmount = punch;
    model.wetGainTarget = wetGain;
    model.mute = mute;
    model.outputGain = gain;
}

// A fixed mixing function: the same input always yields the same 64-bit hash.
uint64_t splitmix (uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double noiseAt (long n, int channel)
{
    // Hashing n * 2 + channel gives each channel of each sample its own index, so both sides see
    // identical, repeatable noise.
    const uint64_t h = splitmix (static_cast<uint64_t> (n) * 2u + static_cast<uint64_t> (channel));
    return static_cast<double> (h >> 11) / 4503599627370496.0 - 1.0;
}

// Input sample n (counted at the processing rate) of a channel.
using Signal = std::function<double (long n, int channel, double rate)>;

Signal drumHits (double peak, double periodSeconds = 0.25)
{
    return [peak, periodSeconds] (long n, int channel, double rate)
    {
        // Hits repeat every periodSeconds at whatever rate is sampled: 0.25 s at 88200 Hz is 22050
        // samples.
        const long period = static_cast<long> (rate * periodSeconds);
        const double t = static_cast<double> (n % period) / rate;
        // Noise under an exp(-30 t) envelope: 0.1 s into a hit it has fallen to e^-3 ≈ 0.05 of
        // peak.
        return peak * std::exp (-t * 30.0) * noiseAt (n, channel);
    };
}

Signal sine (double hz, double peak)
{
    return [hz, peak] (long n, int channel, double rate)
    {
        const double t = static_cast<double> (n) / rate;
        // The right channel is shifted by 0.7 rad so the two channels differ.
        return peak * std::sin (6.283185307179586 * hz * t + channel * 0.7);
    };
}

// Loud for the first `loudSamples`, then digital silence, so filters ring down into
// the denormal range and every detector falls to its floor.
Signal burstThenSilence (long loudSamples)
{
    return [loudSamples] (long n, int channel, double)
    { return n < loudSamples ? 0.9 * noiseAt (n, channel) : 0.0; };
}

Signal silence()
{
    return [] (long, int, double) { return 0.0; };
}

struct Event
{
    // Host sample at which the event fires, before that host sample's sub-samples run.
    long atHostSample;
    std::function<void (Settings&)> edit; // may be empty
    double newHostRate = 0.0;             // > 0: prepare again
    // Oversampling factor taken together with newHostRate.
    int newFactor = 1;
};

struct Scenario
{
    std::string name;
    double hostRate;
    // Sub-samples per host sample; process runs at factor * hostRate.
    int factor;
    // 1 feeds zeros on the right and asks both sides for mono processing.
    int numChannels;
    long hostSamples;
    Signal signal;
    Settings settings;
    // Must be sorted by atHostSample: runSideBySide only checks the next unfired event, so one out
    // of order stalls it and every later event.
    std::vector<Event> events;
    // false leaves both sides at their constructed state until an event applies settings.
    bool applyAtStart = true;
    // The bypass crossfade toward 0 only settles once the smoother's value stops changing
    // deep in the subnormal range, so bypass scenarios must run long enough to reach it.
    bool reachesSettledBypass = false;
    // Non-null skips the scenario with this message.
    const char* knownDifference = nullptr;
};

// Keeps test listings readable instead of dumping the object's bytes.
void PrintTo (const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

// Default settings with one edit applied.
Settings with (std::function<void (Settings&)> edit)
{
    Settings s;
    edit (s);
    return s;
}

bool close (double engine, double model)
{
    // NaN matches only NaN.
    if (std::isnan (model) || std::isnan (engine))
        return std::isnan (model) && std::isnan (engine);
    if (engine == model)
        return true;
    // The tolerance is 1e-6 of the model's magnitude but never below 1e-9: model 0.5 allows 5e-7,
    // model 1e-5 allows 1e-9.
    return std::abs (engine - model) <= std::max (1e-6 * std::abs (model), 1e-9);
}

bool sameBits (float a, float b)
{
    // Exact comparison, for readings both sides produce by a plain float cast.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;

    // applyAtStart false: both sides run exactly as constructed, with no settings written.
    list.push_back ({"ConstructedDefaults", 44100.0, 1, 2, 48000, drumHits (0.8), {}, {}, false});

    list.push_back ({"DrumsAt44100", 44100.0, 1, 2, 60000, drumHits (0.8), {}, {}});

    list.push_back ({"HeavyAt48000x2",
                     48000.0,
                     2,
                     2,
                     50000,
                     drumHits (0.9),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 100.0;
                             s.ratio = 20.0;
                             s.autoGainPct = 100.0;
                             s.harmonicsPct = 100.0;
                             s.punchPct = 100.0;
                             s.shapePct = 100.0;
                             s.tiltPct = 100.0;
                             s.mixPct = 80.0;
                         }),
                     {}});

    list.push_back ({"MonoSineAt96000",
                     96000.0,
                     1,
                     1,
                     100000,
                     sine (220.0, 0.7),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 70.0;
                             s.harmonicsPct = 40.0;
                             s.punchPct = 50.0;
                         }),
                     {}});

    list.push_back ({"MonoDrumsAt44100x2",
                     44100.0,
                     2,
                     1,
                     50000,
                     drumHits (0.9),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 85.0;
                             s.ratio = 4.0;
                         }),
                     {}});

    list.push_back ({"TiltAndPreserveAt192000",
                     192000.0,
                     1,
                     2,
                     200000,
                     drumHits (0.7),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 75.0;
                             s.tiltPct = -100.0;
                             s.loPreserveHz = 635.0;
                             s.hiPreserveHz = 635.0;
                             s.attackMs = 1.0;
                             s.releaseMs = 5.0;
                         }),
                     {}});

    list.push_back ({"SlowEnvelopesAt44100x4",
                     44100.0,
                     4,
                     2,
                     40000,
                     sine (60.0, 0.95),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 60.0;
                             s.attackMs = 150.0;
                             s.releaseMs = 1000.0;
                             s.ratio = 2.0;
                             s.autoGainPct = 0.0;
                             s.shapePct = 40.0;
                         }),
                     {}});

    // Bypassed at 5000, back at 5400, bypassed again at 12000 long enough to rest, then active
    // again at 200000.
    list.push_back ({"BypassToggles",
                     48000.0,
                     1,
                     2,
                     240000,
                     drumHits (0.8),
                     with ([] (Settings& s) { s.amountPct = 80.0; }),
                     {{5000, [] (Settings& s) { s.active = false; }},
                      {5400, [] (Settings& s) { s.active = true; }}, // back before it settles
                      {12000, [] (Settings& s) { s.active = false; }},
                      {200000, [] (Settings& s) { s.active = true; }}},
                     true,
                     true});

    // Starts bypassed, so it rests from the first sample until it turns active at 180000.
    list.push_back ({"MonoBypassAt44100x2",
                     44100.0,
                     2,
                     1,
                     200000,
                     sine (440.0, 0.8),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 60.0;
                             s.active = false;
                         }),
                     {{180000, [] (Settings& s) { s.active = true; }}},
                     true,
                     true});

    list.push_back ({"SoloWithLowMix",
                     44100.0,
                     2,
                     2,
                     50000,
                     drumHits (0.8),
                     with (
                         [] (Settings& s)
                         {
                             s.solo = true;
                             s.mixPct = 30.0;
                             s.amountPct = 90.0;
                         }),
                     {{20000, [] (Settings& s) { s.solo = false; }},
                      {35000, [] (Settings& s) { s.mixPct = 0.0; }}}});

    // +16 dB output drives the limiter; -32 dB then mutes, and -6 dB unmutes.
    list.push_back ({"MuteAndLoudOutput",
                     44100.0,
                     1,
                     2,
                     70000,
                     sine (1000.0, 0.99),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 100.0;
                             s.autoGainPct = 100.0;
                             s.ratio = 20.0;
                             s.outputDb = 16.0;
                         }),
                     {{25000, [] (Settings& s) { s.outputDb = -32.0; }},
                      {45000, [] (Settings& s) { s.outputDb = -6.0; }}}});

    list.push_back ({"SettingsChangeMidStream",
                     48000.0,
                     2,
                     2,
                     80000,
                     drumHits (0.85),
                     {},
                     {{8000,
                       [] (Settings& s)
                       {
                           s.ratio = 3.0;
                           s.amountPct = 95.0;
                       }},
                      {16000,
                       [] (Settings& s)
                       {
                           s.attackMs = 2.0;
                           s.releaseMs = 400.0;
                           s.harmonicsPct = 70.0;
                       }},
                      {24000,
                       [] (Settings& s)
                       {
                           s.tiltPct = 55.0;
                           s.loPreserveHz = 300.0;
                           s.hiPreserveHz = 3000.0;
                       }},
                      {32000,
                       [] (Settings& s)
                       {
                           s.shapePct = 77.0;
                           s.punchPct = 35.0;
                           s.autoGainPct = 20.0;
                       }},
                      {40000, [] (Settings& s) { s.mixPct = 100.0; }},
                      {60000, [] (Settings& s)
                       {
                           s.amountPct = 0.0;
                           s.punchPct = 0.0;
                       }}}});

    // Events without an edit only re-prepare both sides at a new host rate and factor.
    list.push_back ({"PreparedAgainMidStream",
                     44100.0,
                     1,
                     2,
                     90000,
                     drumHits (0.8),
                     with ([] (Settings& s) { s.amountPct = 80.0; }),
                     {{20000, {}, 44100.0, 2}, {45000, {}, 48000.0, 4}, {70000, {}, 96000.0, 1}}});

    // Far above full scale, so the computed reduction passes the hold's -96 dB clamp.
    list.push_back ({"HotInputDeepReduction",
                     44100.0,
                     1,
                     2,
                     50000,
                     drumHits (60.0),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 100.0;
                             s.ratio = 20.0;
                             s.attackMs = 1.0;
                             s.mixPct = 100.0;
                             s.harmonicsPct = 100.0;
                         }),
                     {}});

    list.push_back ({"BurstThenSilence",
                     44100.0,
                     1,
                     2,
                     100000,
                     burstThenSilence (3000),
                     with (
                         [] (Settings& s)
                         {
                             s.amountPct = 100.0;
                             s.shapePct = 100.0;
                             s.punchPct = 100.0;
                         }),
                     {}});

    list.push_back ({"Silence", 96000.0, 1, 2, 30000, silence(), {}, {}});

    return list;
}

// Runs one scenario through the engine and the model side by side; stops at the first
// sample where they part.
void runSideBySide (const Scenario& sc)
{
    VexorEffect fx;
    refmodel::ReferenceModel model;
    // apply doesn't write harmonicsCompensation, so both sides get it here.
    fx.compressor.harmonicsCompensation = 0.28;
    model.compressor.harmonicsCompensation = 0.28;

    Settings settings = sc.settings;
    if (sc.applyAtStart)
        apply (settings, fx, model);

    double hostRate = sc.hostRate;
    int factor = sc.factor;
    // The process stage runs at the oversampled rate, the output stage at the host rate.
    auto prepareBoth = [&]
    {
        fx.prepare (factor * hostRate);
        fx.prepareOutput (hostRate);
        model.prepare (factor * hostRate);
        model.prepareOutput (hostRate);
    };
    prepareBoth();

    long n = 0; // sample counter at the processing rate
    size_t nextEvent = 0;
    long settledWhileBypassed = 0;

    for (long i = 0; i < sc.hostSamples; ++i)
    {
        // Fires every event due at this host sample, in list order, before its sub-samples run.
        for (; nextEvent < sc.events.size() && sc.events[nextEvent].atHostSample == i; ++nextEvent)
        {
            const Event& ev = sc.events[nextEvent];
            if (ev.edit)
            {
                ev.edit (settings);
                apply (settings, fx, model);
            }
            if (ev.newHostRate > 0.0)
            {
                hostRate = ev.newHostRate;
                factor = ev.newFactor;
                prepareBoth();
            }
        }

        // n keeps counting across rate changes, so the signal continues instead of restarting.
        const double rate = factor * hostRate;
        double fxL = 0.0, fxR = 0.0, mL = 0.0, mR = 0.0;

        for (int k = 0; k < factor; ++k, ++n)
        {
            fxL = sc.signal (n, 0, rate);
            fxR = sc.numChannels == 1 ? 0.0 : sc.signal (n, 1, rate);
            mL = fxL;
            mR = fxR;
            fx.process (fxL, fxR, sc.numChannels);
            model.process (mL, mR, sc.numChannels);

            // The ASSERT returns from runSideBySide at the first mismatch, so no later sample is
            // compared against diverged state.
            ASSERT_TRUE (close (fxL, mL) && close (fxR, mR))
                << std::setprecision (17) << "process, host sample " << i << " sub-sample " << k
                << ": engine (" << fxL << ", " << fxR << ") model (" << mL << ", " << mR << ")";
        }

        // Stands in for the down-sampler: the last sub-sample of each host period.
        if (sc.numChannels == 1)
        {
            // Both output stages see 0 on the right in mono runs.
            fxR = 0.0;
            mR = 0.0;
        }
        fx.processOutput (fxL, fxR, sc.numChannels);
        model.processOutput (mL, mR, sc.numChannels);
        // Counts host samples where bypass is set and the engine reports it resting;
        // reachesSettledBypass needs at least one.
        if (!settings.active && fx.bypassHasSettled())
            ++settledWhileBypassed;

        ASSERT_TRUE (close (fxL, mL) && close (fxR, mR))
            << std::setprecision (17) << "processOutput, host sample " << i << ": engine (" << fxL
            << ", " << fxR << ") model (" << mL << ", " << mR << ")";

        // Meters are compared every host sample, after both stages have run.
        ASSERT_TRUE (close (fx.getGainReduction(), model.getGainReduction()))
            << "getGainReduction at " << i << ": " << fx.getGainReduction() << " vs "
            << model.getGainReduction();
        ASSERT_TRUE (close (fx.getLevel(), model.getLevel()))
            << "getLevel at " << i << ": " << fx.getLevel() << " vs " << model.getLevel();
        ASSERT_TRUE (sameBits (fx.getAmount(), model.getAmount())) << "getAmount at " << i;
        ASSERT_TRUE (sameBits (fx.getMix(), model.getMix())) << "getMix at " << i;
        // Index 2 checks that both sides read 0 beyond the two meters.
        for (int index = 0; index < 3; ++index)
        {
            ASSERT_TRUE (close (fx.getMaxValue (index), model.getMaxValue (index)))
                << "getMaxValue(" << index << ") at " << i << ": " << fx.getMaxValue (index)
                << " vs " << model.getMaxValue (index);
        }
    }

    if (sc.reachesSettledBypass)
    {
        EXPECT_GT (settledWhileBypassed, 0);
    }
}

class ReferenceModelTest : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (ReferenceModelTest, EngineMatchesModel)
{
    const Scenario& sc = GetParam();
    // Scenarios with a recorded difference are skipped, not run.
    if (sc.knownDifference != nullptr)
        GTEST_SKIP() << sc.knownDifference;

    runSideBySide (sc);
}

// Test names come from scenario names, so each must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P (Scenarios, ReferenceModelTest, ::testing::ValuesIn (scenarios()),
                          [] (const ::testing::TestParamInfo<Scenario>& info)
                          { return info.param.name; });

#if defined(__SSE2__) || defined(_M_X64)
// The audio callback runs the engine with subnormal results flushed to zero, where the
// engine leaves that flushing to the processor. It must still match the model there.
TEST (ReferenceModelFlushingToZero, EngineMatchesModel)
{
    // Saves the control register on construction and restores it on destruction, so the flushing
    // mode doesn't carry into later tests even when an assertion leaves early.
    struct FlushToZero
    {
        const unsigned int saved = _mm_getcsr();
        FlushToZero() { _mm_setcsr (saved | 0x8040); }
        ~FlushToZero() { _mm_setcsr (saved); }
    };

    for (const Scenario& sc : scenarios())
    {
        // Only the silence tail, the heaviest settings and the mid-stream changes run with
        // flushing on.
        if (sc.name != "BurstThenSilence" && sc.name != "HeavyAt48000x2" &&
            sc.name != "SettingsChangeMidStream")
            continue;
        SCOPED_TRACE (sc.name);
        const FlushToZero flushToZero;
        runSideBySide (sc);
        // An ASSERT inside runSideBySide only leaves that function, so the loop checks for a fatal
        // failure itself.
        if (HasFatalFailure())
            return;
    }
}
#endif

// Every control at each end of its range, the others at their defaults, at each host
// rate and oversampling factor the plug-in offers.
struct ParameterEnd
{
    std::string name;
    std::function<void (Settings&)> edit;
};

void PrintTo (const ParameterEnd& end, std::ostream* os)
{
    *os << end.name;
}

std::vector<ParameterEnd> parameterEnds()
{
    return {
        {"AmountMin", [] (Settings& s) { s.amountPct = 0.0; }},
        {"AmountMax", [] (Settings& s) { s.amountPct = 100.0; }},
        {"MixMin", [] (Settings& s) { s.mixPct = 0.0; }},
        {"MixMax", [] (Settings& s) { s.mixPct = 100.0; }},
        {"RatioMin", [] (Settings& s) { s.ratio = 2.0; }},
        {"RatioMax", [] (Settings& s) { s.ratio = 20.0; }},
        {"HarmonicsMin", [] (Settings& s) { s.harmonicsPct = 0.0; }},
        {"HarmonicsMax", [] (Settings& s) { s.harmonicsPct = 100.0; }},
        {"AttackMin", [] (Settings& s) { s.attackMs = 1.0; }},
        {"AttackMax", [] (Settings& s) { s.attackMs = 150.0; }},
        {"ReleaseMin", [] (Settings& s) { s.releaseMs = 5.0; }},
        {"ReleaseMax", [] (Settings& s) { s.releaseMs = 1000.0; }},
        {"AutogainMin", [] (Settings& s) { s.autoGainPct = 0.0; }},
        {"AutogainMax", [] (Settings& s) { s.autoGainPct = 100.0; }},
        {"TiltMin", [] (Settings& s) { s.tiltPct = -100.0; }},
        {"TiltMax", [] (Settings& s) { s.tiltPct = 100.0; }},
        {"LoPreserveMin", [] (Settings& s) { s.loPreserveHz = 20.0; }},
        {"LoPreserveMax", [] (Settings& s) { s.loPreserveHz = 635.0; }},
        {"HiPreserveMin", [] (Settings& s) { s.hiPreserveHz = 635.0; }},
        {"HiPreserveMax", [] (Settings& s) { s.hiPreserveHz = 20000.0; }},
        {"ShapeMin", [] (Settings& s) { s.shapePct = 0.0; }},
        {"ShapeMax", [] (Settings& s) { s.shapePct = 100.0; }},
        {"PunchMin", [] (Settings& s) { s.punchPct = 0.0; }},
        {"PunchMax", [] (Settings& s) { s.punchPct = 100.0; }},
        {"OutputMin", [] (Settings& s) { s.outputDb = -32.0; }},
        {"OutputMax", [] (Settings& s) { s.outputDb = 16.0; }},
        {"SoloOn", [] (Settings& s) { s.solo = true; }},
        {"BypassOn", [] (Settings& s) { s.active = false; }},
    };
}

class ParameterEndTest : public ::testing::TestWithParam<ParameterEnd>
{
};

TEST_P (ParameterEndTest, EngineMatchesModelAtEveryRateAndFactor)
{
    // Each end runs at 3 host rates and 3 factors, 9 runs in all.
    for (const double hostRate : {44100.0, 48000.0, 192000.0})
    {
        for (const int factor : {1, 2, 4})
        {
            SCOPED_TRACE (testing::Message() << hostRate << " Hz, " << factor << "x");
            // 0.1 s of host samples with hits above full scale every 50 ms: at 44100 Hz that is
            // 4410 host samples.
            Scenario sc{GetParam().name,
                        hostRate,
                        factor,
                        2,
                        static_cast<long> (hostRate * 0.1),
                        drumHits (1.1, 0.05),
                        with (GetParam().edit),
                        {}};
            runSideBySide (sc);
            // Stops at the first failing rate and factor instead of piling up runs from diverged
            // settings.
            if (HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Ends, ParameterEndTest, ::testing::ValuesIn (parameterEnds()),
                          [] (const ::testing::TestParamInfo<ParameterEnd>& info)
                          { return info.param.name; });
} // namespace
