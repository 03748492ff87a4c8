// Values without a finite number, sent the ways a host and a user's value box send them.

#include "HostFixture.h"
#include "Vst2Effect.h"

#include <cmath>
#include <limits>

using namespace ParameterCases;

namespace
{
// Texts and values follow the same order: NaN, plus infinity, minus infinity.
const char* const nonFiniteTexts[] = {"nan", "inf", "-inf"};

const float nonFiniteValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};

/** A few blocks of a sine; true when every output sample is finite. */
bool processesFinite (juce::AudioPluginInstance& plugin)
{
    // Four blocks of a 0.3 sine whose phase runs on across blocks; the check stops being true at
    // the first non-finite output sample.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i,
                                  0.3f * std::sin (0.0288f * static_cast<float> (block * 512 + i)));
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }
    return finite;
}

void restoreDefaults (juce::AudioPluginInstance& plugin)
{
    auto& parameters = plugin.getParameters();
    // Relies on the host's parameter order matching hostTable, so index i takes entry i's default.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (hostTable[i].defaultNormalised);
}
} // namespace

using NonFiniteParameters = HostFixture;
OXAL_INSTANTIATE_FOR_BOTH_FORMATS (NonFiniteParameters);

TEST_P (NonFiniteParameters, TypedTextsAndValuesLeaveTheOutputFinite)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // The instance must process finitely before any bad value, so a later failure points to the
    // value sent.
    ASSERT_TRUE (processesFinite (*plugin));

    for (const auto& entry : hostTable)
    {
        auto& p = param (*plugin, entry.id);

        // What a host's value box does with the typed text.
        for (const char* text : nonFiniteTexts)
        {
            // Whatever getValueForText makes of the text goes to the plug-in unchanged, as a
            // host's value box would send it.
            p.setValueNotifyingHost (p.getValueForText (text));
            EXPECT_TRUE (processesFinite (*plugin)) << entry.id << " '" << text << "'";
            EXPECT_FALSE (p.getCurrentValueAsText().containsIgnoreCase ("nan"))
                << entry.id << " '" << text << "'";
        }

        for (float value : nonFiniteValues)
        {
            p.setValueNotifyingHost (value);
            EXPECT_TRUE (processesFinite (*plugin)) << entry.id << " " << value;
            // A VST3 host shows the value it sent; a VST2 host asks the plug-in.
            EXPECT_TRUE (!isVst2() || std::isfinite (p.getValue())) << entry.id << " " << value;
        }

        // Each parameter goes back to its default before the next, so one bad value cannot hide or
        // cause another's failure.
        p.setValueNotifyingHost (entry.defaultNormalised);
    }

    restoreDefaults (*plugin);
    EXPECT_TRUE (processesFinite (*plugin));
    // outputId's default shows as 0 dB once the defaults are back.
    EXPECT_EQ (param (*plugin, "outputId").getCurrentValueAsText(), "0.0dB");
}

struct NonFiniteVst2 : HostFixture
{
};
// This suite runs for the VST2 format only, since it calls the effect directly through Vst2Effect.
INSTANTIATE_TEST_SUITE_P (Formats, NonFiniteVst2, ::testing::Values (PluginFormat::vst2),
                          formatTestName);

TEST_P (NonFiniteVst2, StringAndValueCallsRecoverWithOrdinaryValues)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    Vst2Effect effect (*plugin);
    const int output = hostIndex ("outputId");

    for (const char* text : nonFiniteTexts)
    {
        for (int i = 0; i < static_cast<int> (std::size (hostTable)); ++i)
            effect.setParameterFromText (i, text);
        EXPECT_TRUE (processesFinite (*plugin)) << text;
        // A text without a finite number reads as 0 dB, not as the end of the range.
        EXPECT_EQ (effect.parameterDisplay (output), "0.0dB") << text;
    }

    for (float value : nonFiniteValues)
    {
        // outputId starts each round from an ordinary 0.25, then every parameter including it gets
        // the non-finite value.
        effect.setParameter (output, 0.25f);
        for (int i = 0; i < static_cast<int> (std::size (hostTable)); ++i)
            effect.setParameter (i, value);
        EXPECT_TRUE (processesFinite (*plugin)) << value;
        EXPECT_TRUE (std::isfinite (effect.getParameter (output))) << value;
        EXPECT_FALSE (effect.parameterDisplay (output).containsIgnoreCase ("nan")) << value;
    }

    for (int i = 0; i < static_cast<int> (std::size (hostTable)); ++i)
        effect.setParameter (i, hostTable[i].defaultNormalised);
    // After the defaults the effect is suspended and resumed, and must still process finitely and
    // show 0 dB.
    effect.suspendAndResume();
    EXPECT_TRUE (processesFinite (*plugin));
    EXPECT_EQ (effect.parameterDisplay (output), "0.0dB");
}
