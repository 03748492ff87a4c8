/*
 * Checks how refresh() brings the content in line with the current parameters, the stored state,
 * the pad's highlight and the hovered control. Each test changes a parameter, the state or the
 * mouse position, and then calls refresh() before checking; only one test checks a value-change
 * callback without calling it. Readouts are read from the content's labels through textOf, and
 * texts shown on hover are compared against getTooltipText.
 */
#include "EditorFixture.h"

#include "content/TooltipTexts.h"

namespace
{
// Takes a raw pointer so owned labels (.get()) and axisLabels entries both fit. The label must not
// be null.
juce::String textOf (juce::Label* label)
{
    return label->getText();
}
} // namespace

TEST_F (EditorFixture, AnEditorOpenedWhileBypassedShowsTheBypassScreen)
{
    // Bypass is on before the editor opens, so the screen must be shown during construction.
    setValue ("bypass", 1.0f);
    openEditor();

    EXPECT_TRUE (content().bypassScreen.isVisible());
}

// The browser is opened again before bypass goes off. Turning bypass off must leave it open,
// because the browser only closes on the change to on.
TEST_F (EditorFixture, BypassShowsTheScreenAndClosesTheBrowserOnlyWhenItComesOn)
{
    openEditor();
    auto& c = content();
    c.presetWindow.setVisible (true);

    setValue ("bypass", 1.0f);
    c.refresh();
    EXPECT_TRUE (c.bypassScreen.isVisible());
    EXPECT_FALSE (c.presetWindow.isVisible());

    c.presetWindow.setVisible (true);
    setValue ("bypass", 0.0f);
    c.refresh();
    EXPECT_FALSE (c.bypassScreen.isVisible());
    EXPECT_TRUE (c.presetWindow.isVisible());
}

TEST_F (EditorFixture, SoloLocksThePadsVerticalAxis)
{
    openEditor();
    auto& c = content();
    EXPECT_FALSE (c.xyPad.lockY);

    setValue ("soloID", 1.0f);
    c.refresh();
    EXPECT_TRUE (c.xyPad.lockY);

    setValue ("soloID", 0.0f);
    c.refresh();
    EXPECT_FALSE (c.xyPad.lockY);
}

TEST_F (EditorFixture, TooltipsOffHideOnlyTheMainAndCalibrateHelpLabels)
{
    openEditor();
    auto& c = content();

    // The sequence off, on, off checks both directions, including turning the tooltips off a
    // second time. The left, right and bottom help labels stay visible throughout.
    for (bool on : {false, true, false})
    {
        state().setProperty (juce::Identifier (processor->helpPropertyId), on, nullptr);
        c.refresh();
        EXPECT_EQ (c.mainHelpLabel->isVisible(), on);
        EXPECT_EQ (c.calibrateHelpLabel->isVisible(), on);
        EXPECT_TRUE (c.leftHelpLabel->isVisible());
        EXPECT_TRUE (c.rightHelpLabel->isVisible());
        EXPECT_TRUE (c.bottomHelpLabel->isVisible());
    }
}

TEST_F (EditorFixture, HighlightedKnobShowsMixGainReductionAndAutogain)
{
    openEditor();
    auto& c = content();
    // A mix of 40.7 shows as "wet 40%". The dry share is 100 minus that shown value, so it reads
    // 60% and not 59.
    setValue ("dryWetId", 40.7f);
    setValue ("autogainId", 33.0f);

    c.xyPad.highlighted = true;
    c.refresh();
    EXPECT_EQ (textOf (c.axisLabels[2]), "dry 60%");
    EXPECT_EQ (textOf (c.axisLabels[3]), "wet 40%");
    // On a fresh engine no gain reduction has happened, so the readout shows 0.0.
    EXPECT_EQ (textOf (c.axisLabels[0]), "agr\n0.0");
    EXPECT_EQ (textOf (c.autogainValueLabel.get()), "33%");
    // A fresh engine's output peak sits at the -96 dB floor.
    EXPECT_EQ (textOf (c.outputValueLabel.get()), "-inf");

    // Solo overrides the mix readout to dry 0% and wet 100%, whatever the mix parameter says.
    setValue ("soloID", 1.0f);
    c.refresh();
    EXPECT_EQ (textOf (c.axisLabels[2]), "dry 0%");
    EXPECT_EQ (textOf (c.axisLabels[3]), "wet 100%");

    // Without the highlight, every readout returns to its caption.
    c.xyPad.highlighted = false;
    c.refresh();
    EXPECT_EQ (textOf (c.axisLabels[0]), "min");
    EXPECT_EQ (textOf (c.axisLabels[2]), "dry");
    EXPECT_EQ (textOf (c.axisLabels[3]), "wet");
    EXPECT_EQ (textOf (c.autogainValueLabel.get()), "autogain");
    EXPECT_EQ (textOf (c.outputValueLabel.get()), "output");
}

TEST_F (EditorFixture, TheMaxLabelFollowsThePadsValueCallback)
{
    openEditor();
    auto& c = content();

    c.xyPad.highlighted = true;
    // The first argument appears as the amount percentage. A call with false as the third argument
    // restores "max", and while the pad is not highlighted the label stays "max" whatever values
    // arrive.
    c.xyPad.onValueChange (42, 10, true);
    EXPECT_EQ (textOf (c.axisLabels[1]), "amt\n42%");

    c.xyPad.onValueChange (0, 0, false);
    EXPECT_EQ (textOf (c.axisLabels[1]), "max");

    c.xyPad.highlighted = false;
    c.xyPad.onValueChange (42, 10, true);
    EXPECT_EQ (textOf (c.axisLabels[1]), "max");
}

// One row of the hover table: the output gain in dB and the text the readout must show for it.
struct OutputReadout
{
    float gain;
    const char* text;
};

class OutputReadoutTest : public EditorFixture, public ::testing::WithParamInterface<OutputReadout>
{
};

TEST_P (OutputReadoutTest, HoveringTheOutputSliderShowsItsGain)
{
    openEditor();
    showOnDesktop();
    auto& c = content();

    // Straight into the raw value: the parameter's 0.1 dB steps would round these.
    processor->parameterManager.valueTreeState->getRawParameterValue ("outputId")
        ->store (GetParam().gain);
    moveMouseOver (c.outputSlider);
    c.refresh();

    EXPECT_EQ (textOf (c.outputValueLabel.get()), GetParam().text);

    moveMouseOver (c.xyPad);
    c.refresh();
    // Hovering elsewhere returns the readout to its caption.
    EXPECT_EQ (textOf (c.outputValueLabel.get()), "output");
}

// The sign follows the raw value and not the rounded text: 0.01 shows "+0.0dB" and -0.01 shows
// "-0.0dB", while exactly 0 shows no sign.
INSTANTIATE_TEST_SUITE_P (Table, OutputReadoutTest,
                          ::testing::Values (OutputReadout{3.5f, "+3.5dB"},
                                             OutputReadout{0.0f, "0.0dB"},
                                             OutputReadout{-2.0f, "-2.0dB"},
                                             OutputReadout{0.01f, "+0.0dB"},
                                             OutputReadout{-0.01f, "-0.0dB"}));

TEST_F (EditorFixture, HoverTextsOfTheGripTheCalibrateButtonAndTheAutogainSlider)
{
    openEditor();
    showOnDesktop();
    auto& c = content();
    state().setProperty (juce::Identifier (processor->helpPropertyId), true, nullptr);
    setValue ("autogainId", 71.0f);

    // The grip only takes the mouse in its lower right half.
    moveMouseOver (editor->getResizeCorner(), {4, 4});
    c.refresh();
    // Each hovered control writes its text into one help label and clears the others. The resize
    // corner uses the bottom label.
    EXPECT_EQ (textOf (c.bottomHelpLabel.get()), "resize plugin window");

    moveMouseOver (c.calibrateButton);
    c.refresh();
    EXPECT_EQ (textOf (c.bottomHelpLabel.get()), "");
    EXPECT_EQ (textOf (c.calibrateHelpLabel.get()), getTooltipText ("calibrate"));

    moveMouseOver (c.autogainSlider);
    c.refresh();
    EXPECT_EQ (textOf (c.calibrateHelpLabel.get()), "");
    // Hovering the autogain slider also turns its value label into the percentage, 71%.
    EXPECT_EQ (textOf (c.autogainValueLabel.get()), "71%");
    EXPECT_EQ (textOf (c.mainHelpLabel.get()), getTooltipText ("autogain"));

    moveMouseOver (c.oversampleDropdown);
    c.refresh();
    EXPECT_EQ (textOf (c.mainHelpLabel.get()), "");
    EXPECT_EQ (textOf (c.leftHelpLabel.get()), getTooltipText ("oversampling"));
    // The oversampling caption is shown while the dropdown is hovered.
    EXPECT_TRUE (c.oversamplingLabel.isVisible());
}

TEST_F (EditorFixture, LeavingThePadStraightFromTheKnobTakesTheReadoutsAway)
{
    openEditor();
    showOnDesktop();
    auto& c = content();
    state().setProperty (juce::Identifier (processor->helpPropertyId), true, nullptr);
    // Painting places the knob, in the middle of the pad at the default amount and mix.
    c.xyPad.createComponentSnapshot (c.xyPad.getLocalBounds());

    moveMouseOver (c.xyPad);
    c.refresh();
    ASSERT_TRUE (c.xyPad.highlighted);
    // The knob sits at the default amount and mix, so both read 50%.
    EXPECT_EQ (textOf (c.axisLabels[1]), "amt\n50%");
    EXPECT_EQ (textOf (c.axisLabels[2]), "dry 50%");

    // Out through the top edge at once, onto the mix's caption.
    moveMouseOver (*c.axisLabels[3]);
    c.refresh();
    EXPECT_FALSE (c.xyPad.highlighted);
    // axisLabelNames holds the resting captions, indexed like axisLabels.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (textOf (c.axisLabels[i]), c.axisLabelNames[i]) << i;
    EXPECT_EQ (textOf (c.outputValueLabel.get()), "output");
    EXPECT_EQ (textOf (c.autogainValueLabel.get()), "autogain");
    EXPECT_EQ (textOf (c.mainHelpLabel.get()), "");
}

TEST_F (EditorFixture, TheTooltipsToggleFollowsHelpWrittenWithoutAClick)
{
    // Reads the live property each time, so every check below sees the current state.
    auto help = [this] { return static_cast<bool> (state()[juce::Identifier ("helpID")]); };
    // The saved default has help on, while the current state and the helpOff blob taken after it
    // have help off.
    state().setProperty (juce::Identifier ("helpID"), true, nullptr);
    processor->saveDefaultState();
    state().setProperty (juce::Identifier ("helpID"), false, nullptr);
    juce::MemoryBlock helpOff;
    processor->getStateInformation (helpOff);
    openEditor();
    auto& c = content();
    auto& toggle = c.infoButton;
    ASSERT_FALSE (toggle.getToggleState());

    // Reset loads the default, which turns help on without any click on the toggle. The refresh
    // must carry that into the toggle.
    c.resetButton.onClick();
    c.refresh();
    EXPECT_TRUE (help());
    EXPECT_TRUE (toggle.getToggleState());

    // One click turns the tooltips off at once.
    toggle.triggerClick();
    // Runs queued messages for 50 ms so that any asynchronous reaction to the click has happened
    // before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (help());

    toggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (help());
    // Loading the help-off blob is a second way to change help without a click. After refresh the
    // toggle and the main help label follow it.
    processor->setStateInformation (helpOff.getData(), static_cast<int> (helpOff.getSize()));
    c.refresh();
    EXPECT_FALSE (help());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (c.mainHelpLabel->isVisible());
}
