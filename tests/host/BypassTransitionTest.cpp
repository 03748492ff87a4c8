// Bypass switched while music plays, as a host's A/B comparison does: every fade stays
// within the louder of the two outputs it moves between, by every route that bypasses.

#include "DrumHits.h"
#include "HostFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double bypassRate = 44100.0;
constexpr int hitSpacing = 22050;

enum class Route
{
    bypassParameter,
    hostBypassParameter,
    hostsBypass,
    processBlockBypassed
};

const char* routeName (Route r)
{
    switch (r)
    {
        case Route::bypassParameter:
            return "\"bypass\"";
        case Route::hostBypassParameter:
            return "\"host_bypass\"";
        case Route::hostsBypass:
            return "the host's bypass parameter";
        case Route::processBlockBypassed:
            return "processBlockBypassed";
    }
    return "";
}

using Settings = std::vector<std::pair<const char*, float>>;

const Settings heavySettings{{"minMaxId", 1.0f},         {"dryWetId", 1.0f},   {"harmonicId", 1.0f},
                             {"transientBoostId", 1.0f}, {"autogainId", 1.0f}, {"curveId", 1.0f},
                             {"tiltId", 1.0f},           {"ratioId", 0.0f},    {"attackId", 0.0f},
                             {"releaseId", 0.0f}};

// Seconds at which bypass flips: on just before a hit, off a second later, on in a quiet
// tail, then off before a hit after a bypass long enough to come to rest, and both ways in
// quiet tails.
const double toggleSeconds[] = {0.998, 1.998, 2.4, 6.498, 7.4, 7.9};
constexpr double renderSeconds = 8.6;

int64_t samplesIn (double ms)
{
    return static_cast<int64_t> (ms * bypassRate / 1000.0);
}

/** Appends the larger channel magnitude of each sample of the block. */
void appendPeaks (std::vector<float>& peaks, const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        peaks.push_back (
            std::max (std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i))));
}

float peakIn (const std::vector<float>& peaks, int64_t from, int64_t to)
{
    from = std::clamp<int64_t> (from, 0, static_cast<int64_t> (peaks.size()));
    to = std::clamp<int64_t> (to, from, static_cast<int64_t> (peaks.size()));
    return *std::max_element (peaks.begin() + from, peaks.begin() + to);
}

/** The louder of two steady renders from 50 ms before `from` to 50 ms after `to`. */
float louderSteadyPeak (const std::vector<float>& a, const std::vector<float>& b, int64_t from,
                        int64_t to)
{
    return std::max (peakIn (a, from - samplesIn (50.0), to + samplesIn (50.0)),
                     peakIn (b, from - samplesIn (50.0), to + samplesIn (50.0)));
}

/** Fresh instances for the renders, set up alike. */
struct BypassRenders : HostFixture
{
    // Keeps the plug-in file loaded between renders: loading it again each time costs more
    // than a render.
    std::unique_ptr<juce::AudioPluginInstance> resident;

    void setFactor (juce::AudioPluginInstance& plugin, int exponent) const
    {
        param (plugin, "oversampleId").setValueNotifyingHost (0.5f * static_cast<float> (exponent));
    }

    void apply (juce::AudioPluginInstance& plugin, const Settings& settings) const
    {
        for (const auto& [id, value] : settings)
            param (plugin, id).setValueNotifyingHost (value);
    }

    /** A new instance with the settings and the factor exponent. */
    std::unique_ptr<juce::AudioPluginInstance> loadSetUp (const Settings& settings, int factor,
                                                          int blockSize)
    {
        if (resident == nullptr)
            resident = load (bypassRate, blockSize);
        auto plugin = load (bypassRate, blockSize);
        if (plugin != nullptr)
        {
            apply (*plugin, settings);
            setFactor (*plugin, factor);
        }
        return plugin;
    }
};

struct Render
{
    std::vector<float> peaks; // the larger channel magnitude of each sample
    int latency = 0;
};

struct BypassTransition : BypassRenders
{
    /** Renders the hits with bypass held (`held` 0 or 1), or, with held -1, flipped at
        toggleSeconds by the route. */
    Render render (const Settings& settings, int factor, int blockSize, Route route, int held)
    {
        Render out;
        auto plugin = loadSetUp (settings, factor, blockSize);
        if (plugin == nullptr)
            return out;

        juce::AudioProcessorParameter* switchParameter = nullptr;
        if (route == Route::bypassParameter)
            switchParameter = &param (*plugin, "bypass");
        else if (route == Route::hostBypassParameter)
            switchParameter = &param (*plugin, "host_bypass");
        else if (route == Route::hostsBypass)
            switchParameter = plugin->getBypassParameter();
        EXPECT_TRUE (route == Route::processBlockBypassed || switchParameter != nullptr);

        bool bypassed = held == 1;
        auto setBypass = [&] (bool on)
        {
            bypassed = on;
            if (switchParameter != nullptr)
                switchParameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        };
        setBypass (bypassed);

        juce::Random noise (5);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto length = static_cast<int64_t> (renderSeconds * bypassRate);
        size_t nextToggle = 0;
        for (int64_t done = 0; done < length; done += blockSize)
        {
            if (held < 0 && nextToggle < std::size (toggleSeconds) &&
                done + blockSize > static_cast<int64_t> (toggleSeconds[nextToggle] * bypassRate))
            {
                setBypass (!bypassed);
                ++nextToggle;
            }
            // Full-scale hits every half second that fall to about -43 dBFS before the next.
            fillDrumHits (buffer, done, hitSpacing, bypassRate, noise);
            if (route == Route::processBlockBypassed && bypassed)
                plugin->processBlockBypassed (buffer, midi);
            else
                plugin->processBlock (buffer, midi);
            appendPeaks (out.peaks, buffer);
        }
        out.latency = plugin->getLatencySamples();
        return out;
    }

    /** Each toggle's fade, 40 ms from where the switch lands, against the louder of the
        steady renders around it. */
    void expectBoundedFades (const Settings& settings, int factor, int blockSize, Route route)
    {
        SCOPED_TRACE (testing::Message() << "factor " << factor << ", block " << blockSize
                                         << ", by " << routeName (route));
        const Render on = render (settings, factor, blockSize, route, 0);
        const Render off = render (settings, factor, blockSize, route, 1);
        const Render toggled = render (settings, factor, blockSize, route, -1);
        ASSERT_EQ (toggled.peaks.size(), on.peaks.size());
        ASSERT_EQ (toggled.peaks.size(), off.peaks.size());

        for (const double seconds : toggleSeconds)
        {
            // The block the switch lands in, delayed by the oversampler.
            const int64_t at = static_cast<int64_t> (seconds * bypassRate) / blockSize * blockSize +
                               toggled.latency;
            const int64_t end = at + blockSize + samplesIn (40.0);
            const float steady = louderSteadyPeak (on.peaks, off.peaks, at, end);
            const float fade = peakIn (toggled.peaks, at, end);
            EXPECT_LE (juce::Decibels::gainToDecibels (fade),
                       juce::Decibels::gainToDecibels (steady) + 0.1f)
                << "switched at " << seconds << " s";
        }
    }
};
} // namespace

OXAL_INSTANTIATE_FOR_BOTH_FORMATS (BypassTransition);

TEST_P (BypassTransition, EveryRouteFadesWithinTheLouderStateAtHeavySettings)
{
    for (const Route route : {Route::bypassParameter, Route::hostBypassParameter,
                              Route::hostsBypass, Route::processBlockBypassed})
        for (int factor = 0; factor < 3; ++factor)
            expectBoundedFades (heavySettings, factor, 512, route);
    expectBoundedFades (heavySettings, 0, 2048, Route::hostBypassParameter);
}

TEST_P (BypassTransition, FadesStayWithinTheLouderStateAtEverydaySettings)
{
    const std::pair<const char*, Settings> cases[] = {
        {"defaults", {}},
        {"amount 70 %", {{"minMaxId", 0.7f}}},
        {"amount 70 %, output +16 dB", {{"minMaxId", 0.7f}, {"outputId", 1.0f}}},
        {"amount 100 %, output -12 dB", {{"minMaxId", 1.0f}, {"outputId", 0.4167f}}}};
    for (const auto& [name, settings] : cases)
    {
        SCOPED_TRACE (name);
        for (int factor = 0; factor < 3; ++factor)
            expectBoundedFades (settings, factor, 512, Route::bypassParameter);
    }
}

namespace
{
// A long bypass, or a factor change inside a fade: each transition against the louder of a
// never-bypassed render and an always-bypassed one, which switch the factor alike.

using TransitionInput = juce::AudioBuffer<float>;

// Silence, then from `fromSeconds` a 1 kHz sine at `levelDb` dBFS on both channels.
TransitionInput sineFrom (double fromSeconds, float levelDb, double seconds)
{
    TransitionInput in (2, static_cast<int> (seconds * bypassRate));
    in.clear();
    const float gain = juce::Decibels::decibelsToGain (levelDb);
    for (int i = static_cast<int> (fromSeconds * bypassRate); i < in.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            in.setSample (c, i,
                          gain * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi *
                                                               1000.0 * i / bypassRate)));
    return in;
}

// Silence, then from `fromSeconds` white noise peaking at -12 dBFS, its own on each channel.
TransitionInput noiseFrom (double fromSeconds, double seconds)
{
    TransitionInput in (2, static_cast<int> (seconds * bypassRate));
    in.clear();
    juce::Random random (11);
    for (int i = static_cast<int> (fromSeconds * bypassRate); i < in.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            in.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
    return in;
}

enum class Held
{
    never,
    always,
    asToggled
};

struct Transition
{
    double seconds;
    // Bypass on or off from here; -1 leaves it.
    int bypass = -1;
    // The factor exponent from here; -1 leaves it.
    int factor = -1;
};

struct TransitionRender : BypassRenders
{
    static constexpr int transitionBlock = 512;

    // States that set the factor and the bypass, saved by another instance, as a host
    // recalls a snapshot: [bypass][factor exponent].
    juce::MemoryBlock states[2][3];

    void saveStates (const Settings& settings)
    {
        auto source = load (bypassRate, transitionBlock);
        ASSERT_NE (source, nullptr);
        apply (*source, settings);
        juce::AudioBuffer<float> silence (2, transitionBlock);
        juce::MidiBuffer midi;
        for (int bypass = 0; bypass < 2; ++bypass)
            for (int factor = 0; factor < 3; ++factor)
            {
                param (*source, "bypass").setValueNotifyingHost (static_cast<float> (bypass));
                setFactor (*source, factor);
                silence.clear();
                source->processBlock (silence, midi);
                source->getStateInformation (states[bypass][factor]);
            }
    }

    /** The larger channel magnitude of each output sample. A factor change goes through a
        restored state when `byState`, else through the parameter. */
    std::vector<float> render (const Settings& settings, int factor, const TransitionInput& input,
                               const std::vector<Transition>& transitions, Held held, bool byState)
    {
        std::vector<float> peaks;
        auto plugin = loadSetUp (settings, factor, transitionBlock);
        if (plugin == nullptr)
            return peaks;
        bool bypassed = held == Held::always;
        param (*plugin, "bypass").setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (2, transitionBlock);
        juce::MidiBuffer midi;
        size_t next = 0;
        for (int done = 0; done + transitionBlock <= input.getNumSamples(); done += transitionBlock)
        {
            for (;
                 next < transitions.size() &&
                 done + transitionBlock > static_cast<int> (transitions[next].seconds * bypassRate);
                 ++next)
            {
                const Transition& t = transitions[next];
                if (t.bypass >= 0 && held == Held::asToggled)
                {
                    bypassed = t.bypass == 1;
                    param (*plugin, "bypass").setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
                }
                if (t.factor >= 0)
                {
                    if (byState)
                        plugin->setStateInformation (
                            states[bypassed ? 1 : 0][t.factor].getData(),
                            static_cast<int> (states[bypassed ? 1 : 0][t.factor].getSize()));
                    else
                        setFactor (*plugin, t.factor);
                }
            }
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, done, transitionBlock);
            plugin->processBlock (buffer, midi);
            appendPeaks (peaks, buffer);
        }
        return peaks;
    }

    /** For each transition, how far the 60 ms after it (from the block it lands in, plus
        the largest latency) go over the louder of the two steady renders, in dB. */
    std::vector<float> excessDb (const Settings& settings, int factor, const TransitionInput& input,
                                 const std::vector<Transition>& transitions, bool byState = false)
    {
        const auto never = render (settings, factor, input, transitions, Held::never, byState);
        const auto always = render (settings, factor, input, transitions, Held::always, byState);
        const auto toggled =
            render (settings, factor, input, transitions, Held::asToggled, byState);
        std::vector<float> excess;
        if (toggled.empty() || toggled.size() != never.size() || toggled.size() != always.size())
        {
            ADD_FAILURE() << "renders of different lengths";
            return excess;
        }

        constexpr int64_t largestLatency = 6;
        for (const Transition& t : transitions)
        {
            const int64_t at =
                static_cast<int64_t> (t.seconds * bypassRate) / transitionBlock * transitionBlock;
            const int64_t end = at + transitionBlock + largestLatency + samplesIn (60.0);
            const float steady = louderSteadyPeak (never, always, at, end);
            excess.push_back (juce::Decibels::gainToDecibels (peakIn (toggled, at, end)) -
                              juce::Decibels::gainToDecibels (steady));
        }
        return excess;
    }
};
} // namespace

OXAL_INSTANTIATE_FOR_BOTH_FORMATS (TransitionRender);

// Bypass on in silence, music entering while it rests, then off: the engine has followed the
// input, so coming back sounds as if it had never been bypassed.
TEST_P (TransitionRender, UnbypassAfterALongBypassSoundsAsIfTheEngineHadFollowedTheInput)
{
    const TransitionInput sine = sineFrom (5.0, -12.0f, 6.1);
    const TransitionInput noise = noiseFrom (5.0, 6.1);
    const std::vector<Transition> transitions{{0.5, 1, -1}, {6.0, 0, -1}};
    struct Case
    {
        const char* name;
        Settings settings;
        const TransitionInput& input;
        int factor;
    };
    const Case cases[] = {{"sine, heavy", heavySettings, sine, 0},
                          {"sine, heavy", heavySettings, sine, 1},
                          {"sine, heavy", heavySettings, sine, 2},
                          {"sine, amount 70 %", {{"minMaxId", 0.7f}}, sine, 0},
                          {"sine, amount 70 %", {{"minMaxId", 0.7f}}, sine, 2},
                          {"sine, defaults", {}, sine, 1},
                          {"noise, heavy", heavySettings, noise, 0},
                          {"noise, amount 70 %", {{"minMaxId", 0.7f}}, noise, 1},
                          {"noise, defaults", {}, noise, 0}};
    for (const Case& c : cases)
    {
        const auto excess = excessDb (c.settings, c.factor, c.input, transitions);
        for (size_t i = 0; i < excess.size(); ++i)
            EXPECT_LE (excess[i], 0.5f) << c.name << ", factor " << (1 << c.factor) << ", at "
                                        << transitions[i].seconds << " s";
    }
}

// The factor changes inside fades, by the parameter and by a restored state: to 2x in the
// block where a short bypass goes off, to 4x a block after bypass goes on, and back to 2x as
// it goes off. Each fade stays within the louder of the two outputs either side of the same
// change.
TEST_P (TransitionRender, AFactorChangeInsideAFadeStaysWithinTheLouderState)
{
    const TransitionInput sine = sineFrom (0.0, -6.0f, 2.0);
    const std::vector<Transition> transitions{{1.0, 1, -1},  {1.2, 0, -1},   {1.202, -1, 1},
                                              {1.6, 1, -1},  {1.605, -1, 2}, {1.8, 0, -1},
                                              {1.802, -1, 1}};
    saveStates ({});
    for (const bool byState : {false, true})
    {
        const auto excess = excessDb ({}, 0, sine, transitions, byState);
        for (size_t i = 0; i < excess.size(); ++i)
            EXPECT_LE (excess[i], 0.5f) << (byState ? "by a restored state" : "by the parameter")
                                        << ", at " << transitions[i].seconds << " s";
    }
}
