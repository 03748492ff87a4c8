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

struct Render
{
    std::vector<float> peaks; // the larger channel magnitude of each sample
    int latency = 0;
};

struct BypassTransition : HostFixture
{
    /** Renders the hits with bypass held (`held` 0 or 1), or, with held -1, flipped at
        toggleSeconds by the route. */
    Render render (const Settings& settings, int factor, int blockSize, Route route, int held)
    {
        Render out;
        auto plugin = load (bypassRate, blockSize);
        if (plugin == nullptr)
            return out;
        for (const auto& [id, value] : settings)
            param (*plugin, id).setValueNotifyingHost (value);
        param (*plugin, "oversampleId").setValueNotifyingHost (0.5f * static_cast<float> (factor));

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
            for (int i = 0; i < blockSize; ++i)
                out.peaks.push_back (std::max (std::abs (buffer.getSample (0, i)),
                                               std::abs (buffer.getSample (1, i))));
        }
        out.latency = plugin->getLatencySamples();
        return out;
    }

    static float peakIn (const std::vector<float>& peaks, int64_t from, int64_t to)
    {
        from = std::clamp<int64_t> (from, 0, static_cast<int64_t> (peaks.size()));
        to = std::clamp<int64_t> (to, from, static_cast<int64_t> (peaks.size()));
        return *std::max_element (peaks.begin() + from, peaks.begin() + to);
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

        const auto ms = [] (double m) { return static_cast<int64_t> (m * bypassRate / 1000.0); };
        for (const double seconds : toggleSeconds)
        {
            // The block the switch lands in, delayed by the oversampler.
            const int64_t at = static_cast<int64_t> (seconds * bypassRate) / blockSize * blockSize +
                               toggled.latency;
            const int64_t end = at + blockSize + ms (40.0);
            const float steady = std::max (peakIn (on.peaks, at - ms (50.0), end + ms (50.0)),
                                           peakIn (off.peaks, at - ms (50.0), end + ms (50.0)));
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
