#include "ParameterCases.h"
#include "ProcessorFixture.h"

#include <algorithm>
#include <cmath>

using namespace ParameterCases;

using ParameterTable = ProcessorFixture;

TEST_F (ParameterTable, HostSeesSeventeenParametersInOrderWithNamesLabelsAndDefaults)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (hostTable)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        const auto& expected = hostTable[i];
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);
        EXPECT_NEAR (p->getDefaultValue(), expected.defaultNormalised, 1.0e-4f) << expected.id;
        EXPECT_NEAR (p->getValue(), expected.defaultNormalised, 1.0e-4f) << expected.id;
    }

    EXPECT_EQ (processor->getBypassParameter(), &param ("host_bypass"));
}

TEST_F (ParameterTable, ValuesShowTheirTexts)
{
    // Unnormalised examples go to the text function itself: a round trip through the
    // normalised position may land a hair below a boundary such as 1000 Hz.
    for (const auto& c : textCases)
    {
        const auto text =
            c.normalised
                ? param (c.id).getText (c.value, 100)
                : processor->parameterManager.getParamSpec (c.id).valueToText (c.value, 100);
        EXPECT_EQ (text, c.text) << c.id << " " << c.value;
    }
}

TEST_F (ParameterTable, TextsGiveValuesClampedToTheRange)
{
    for (const auto& c : parseCases)
    {
        auto& p = param (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value,
                     1.0e-4f * std::max (1.0f, std::abs (c.value)))
            << c.id << " '" << c.text << "'";
    }
}

TEST_F (ParameterTable, EveryShownTextReadsBackAsTheValueItShows)
{
    // What a host does with a value box: show a value's text, then hand that text back.
    constexpr int steps = 1000;
    for (const auto& entry : hostTable)
    {
        auto& p = param (entry.id);
        for (int i = 0; i <= steps; ++i)
        {
            const float normalised = static_cast<float> (i) / static_cast<float> (steps);
            const float value = p.convertFrom0to1 (normalised);
            const auto text = p.getText (normalised, 100);
            const float readBack = p.convertFrom0to1 (p.getValueForText (text));
            // The log mappings are worked out in single precision.
            const float slack = 1.0e-5f * std::max (1.0f, std::abs (value));
            if (std::abs (readBack - value) > textResolution (entry.id, value) + slack)
            {
                ADD_FAILURE() << entry.id << " at " << value << " shows '" << text
                              << "', which reads back as " << readBack;
                break; // one report per parameter
            }
        }
    }
}

TEST_F (ParameterTable, TextsWithoutAFiniteNumberReadAsZero)
{
    // The framework reads these as NaN or infinite; 1e39 overflows a float.
    // A kilohertz suffix makes none of them a number.
    const char* const texts[] = {"nan",    "NaN",  "-nan",     " nan%",        "inf",
                                 "-inf",   "INF",  "Infinity", "+infinity dB", "1e999",
                                 "-1e999", "1e39", "inf kHz",  "nan k",        "1e39kHz"};
    for (const auto& entry : hostTable)
    {
        auto& p = param (entry.id);
        const float zero = p.getValueForText ("0");
        for (const char* text : texts)
            EXPECT_EQ (p.getValueForText (text), zero) << entry.id << " '" << text << "'";
    }
}

TEST_F (ParameterTable, TextsIgnoreTheMaximumLength)
{
    auto& p = param ("hiPreserveId");
    EXPECT_EQ (p.getText (1.0f, 2), "20.0kHz");
    EXPECT_EQ (param ("outputId").getText (0.0f, 1), "-32.0dB");
}

TEST_F (ParameterTable, MappingsMatchTheirCurves)
{
    EXPECT_NEAR (param ("ratioId").convertFrom0to1 (0.5f), 11.0f, 1.0e-5f);
    EXPECT_NEAR (param ("loPreserveId").convertFrom0to1 (0.5f), 112.69f, 0.01f);
    EXPECT_NEAR (param ("hiPreserveId").convertFrom0to1 (0.5f), 3563.7f, 0.1f);
    EXPECT_NEAR (param ("attackId").convertFrom0to1 (0.5f), 50.0f, 1.0e-3f);
    EXPECT_NEAR (param ("releaseId").convertFrom0to1 (0.5f), 250.0f, 1.0e-3f);
    EXPECT_EQ (param ("loPreserveId").convertTo0to1 (10.0f), 0.0f);
    EXPECT_EQ (param ("ratioId").convertTo0to1 (30.0f), 0.0f);
    EXPECT_EQ (param ("ratioId").convertTo0to1 (1.0f), 1.0f);

    // The same halfway rounding everywhere a whole number is shown.
    EXPECT_EQ (TemplateEffectAudioProcessor::tiltToText (-2.5f, 100), "-2%");
}
