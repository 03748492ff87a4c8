/*
 * Tests how the editor window picks, limits and stores its scale, and how it reacts to state
 * restores, preset loads and property writes while open. The fixture supplies the processor state,
 * the stored scale and the open editor; each test reads the window size and the stored scale back.
 * Sizes follow a 520 × 644 base clamped between 0.75× and 1.5×, and width comes from height, so
 * storing the height's scale can take a pixel off the width. Several tests pump the message loop,
 * because restores from another thread only reach the window through it.
 */
#include "EditorFixture.h"

#include <cmath>
#include <thread>

namespace
{
// The scale a window at height 598 stores, computed in float and then widened so it matches bit
// for bit: 598 / 644 ≈ 0.92857.
constexpr double storedAfter598 = static_cast<double> (598.0f / 644.0f);
} // namespace

// One table row: what is stored before opening (void means the property is removed), the expected
// size, and the scale stored afterwards.
struct OpeningScale
{
    juce::var stored;
    int width, height;
    // Compared with EXPECT_EQ, so it must be the exact double the window writes.
    double storedAfterOpening;
};

class EditorOpeningScale : public EditorFixture, public ::testing::WithParamInterface<OpeningScale>
{
};

// Each row writes or removes the stored scale, opens an editor and checks its size and the scale
// it then stores.
TEST_P (EditorOpeningScale, OpensAtTheStoredScaleAndStoresTheScaleOfItsHeight)
{
    const auto& c = GetParam();
    // A void var stands for no stored scale at all, different from storing a value.
    if (c.stored.isVoid())
        state().removeProperty (scaleFactorPropertyId, nullptr);
    else
        state().setProperty (scaleFactorPropertyId, c.stored, nullptr);

    auto& window = openEditor();

    // For the 0.93 row, 0.93 × 644 = 598.9 → 598 high and 0.93 × 520 = 483.6 → 483 wide; the
    // stored value then becomes 598 / 644.
    EXPECT_EQ (window.getWidth(), c.width);
    EXPECT_EQ (window.getHeight(), c.height);
    EXPECT_EQ (storedScale(), c.storedAfterOpening);
}

// Rows above 1.5 clamp to 780 × 966 and rows below 0.75, including the string, clamp to 390 × 483.
// NaN and HUGE_VAL fall back to the 483 × 598 default. The storedAfter598 row opens at 482 because
// 520 × 598 / 644 ≈ 482.86.
INSTANTIATE_TEST_SUITE_P (Table, EditorOpeningScale,
                          ::testing::Values (OpeningScale{juce::var(), 483, 598, storedAfter598},
                                             OpeningScale{0.93, 483, 598, storedAfter598},
                                             OpeningScale{storedAfter598, 482, 598, storedAfter598},
                                             OpeningScale{2.0, 780, 966, 1.5},
                                             OpeningScale{0.5, 390, 483, 0.75},
                                             OpeningScale{"not a number", 390, 483, 0.75},
                                             OpeningScale{1e300, 780, 966, 1.5},
                                             OpeningScale{-1e300, 390, 483, 0.75},
                                             OpeningScale{std::nan (""), 483, 598, storedAfter598},
                                             OpeningScale{HUGE_VAL, 483, 598, storedAfter598}));

// The first editor stores 598 / 644, so the second reads that and gets 482 wide rather than the
// first's 483.
TEST_F (EditorFixture, ASecondEditorOnTheSameStateOpensOnePixelNarrower)
{
    openEditor();
    editor.reset();

    auto& second = openEditor();

    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
}

// The limits are 520 × 644 times 0.75 and 1.5, and the aspect ratio is built in float like the
// stored scales.
TEST_F (EditorFixture, TheHostResizesWithinLimitsKeepingTheAspectRatio)
{
    auto& window = openEditor();
    auto* constrainer = window.getConstrainer();

    EXPECT_EQ (constrainer->getMinimumWidth(), 390);
    EXPECT_EQ (constrainer->getMinimumHeight(), 483);
    EXPECT_EQ (constrainer->getMaximumWidth(), 780);
    EXPECT_EQ (constrainer->getMaximumHeight(), 966);
    // Compared exactly, so it must be the same float quotient widened to double.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), static_cast<double> (520.0f / 644.0f));
    EXPECT_TRUE (window.isResizable());

    // An oversized request is cut to the maximum while keeping the aspect ratio.
    window.setBoundsConstrained ({0, 0, 2000, 2000});
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 780, 966));
    EXPECT_EQ (storedScale(), 1.5);
    // The content stays at its 520 × 644 base and is scaled by a transform, not laid out again at
    // the larger size.
    EXPECT_EQ (window.getContent().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (window.getContent().getBounds(), juce::Rectangle<int> (0, 0, 520, 644));
}

// Checked at the base size and at the largest.
TEST_F (EditorFixture, TheGripIsASquareOfAFifthOfTheWidthInTheBottomRightCorner)
{
    auto& window = openEditor();

    window.setSize (520, 644);
    // At 520 wide the side is 26 = 520 / 20 and at 780 it is 39; the square sits flush with the
    // bottom-right corner (494 + 26 = 520, 618 + 26 = 644).
    EXPECT_EQ (window.getResizeCorner().getBounds(), juce::Rectangle<int> (494, 618, 26, 26));

    window.setSize (780, 966);
    EXPECT_EQ (window.getResizeCorner().getBounds(), juce::Rectangle<int> (741, 927, 39, 39));
}

// Writing the property while open resizes the window straight away, with no message pumping.
TEST_F (EditorFixture, AScaleWrittenWhileOpenSettlesWithinTwoResizes)
{
    auto& window = openEditor();

    // 3.0 is over the maximum, so the window goes to 780 × 966 and writes back 1.5.
    state().setProperty (scaleFactorPropertyId, 3.0, nullptr);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 780, 966));
    EXPECT_EQ (storedScale(), 1.5);

    // What the processor's reset to the default state writes.
    state().setProperty (scaleFactorPropertyId, static_cast<double> (0.93f), nullptr);
    // 0.93 gives height 598, the window stores 598 / 644, and that second pass gives width 482.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
}

TEST_P (EditorOpeningScale, AScaleWrittenWhileOpenIsReadAsWhenOpening)
{
    const auto& c = GetParam();
    auto& window = openEditor();
    // Starting from 600 × 743 means every row has to move the window from a size none of them
    // expects.
    window.setSize (600, 743);

    if (c.stored.isVoid())
        state().removeProperty (scaleFactorPropertyId, nullptr);
    else
        state().setProperty (scaleFactorPropertyId, c.stored, nullptr);

    // The window then writes the scale of its height, which can take a pixel of width off.
    EXPECT_EQ (window.getHeight(), c.height);
    // Width may be off by one, since the scale written back from the height can take a pixel off.
    EXPECT_NEAR (window.getWidth(), c.width, 1);
    EXPECT_EQ (storedScale(), c.storedAfterOpening);
}

TEST_F (EditorFixture, ResettingToTheDefaultStateWhileOpenSettlesAt482By598)
{
    // The default state is saved before the editor opens so that loading it resets the scale while
    // the window is large.
    processor->saveDefaultState();
    auto& window = openEditor();
    window.setSize (780, 966);

    // The test expects the same two-step settling as writing 0.93 directly, ending at 482 × 598.
    processor->loadDefaultState();

    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
}

namespace
{
/** Runs the message loop until the condition holds, for at most two seconds. */
template <typename Condition>
bool pumpMessagesUntil (Condition condition)
{
    // The deadline is two seconds from now on the millisecond counter.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Checks once more after the loop, so a timeout returns false only if the condition still
    // fails.
    return condition();
}

void restoreState (TemplateEffectAudioProcessor& p, const juce::MemoryBlock& block)
{
    // MemoryBlock gives its size as size_t while setStateInformation takes an int.
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** The panel, its button at rest and the pad's layout all show the panel open or closed. */
void expectPanelShown (TemplateEditorComponent& c, bool open)
{
    EXPECT_EQ (c.advancedPanel.isVisible(), open);
    EXPECT_EQ (
        static_cast<bool> (c.audioProcessor.parameterManager.valueTreeState->state.getProperty (
            advancedPanelPropertyId)),
        open);
    // The last cell reads "close", the first "tweak".
    EXPECT_EQ (c.calibrateButton.frame, open ? c.calibrateButton.frameCount - 1 : 0);
    // A stopped timer means the button has finished animating, so its frame is final and not
    // midway.
    EXPECT_FALSE (c.calibrateButton.isTimerRunning());
    // The pad is 370 high with the panel closed and 295 with it open.
    EXPECT_EQ (c.xyPad.getHeight(), open ? 295 : 370);
}
} // namespace

// Two state blobs are captured before any editor exists: a large scale with the panel open, and no
// stored scale with the panel closed.
TEST_F (EditorFixture, RestoringHostStateWhileOpenShowsItsScaleAndTweakPanel)
{
    // What an editor at 623 x 772 with the panel open saves, and a state of the defaults.
    state().setProperty (scaleFactorPropertyId, static_cast<double> (772.0f / 644.0f), nullptr);
    state().setProperty (advancedPanelPropertyId, true, nullptr);
    // Holds the state saved with 772 / 644 and the panel open.
    juce::MemoryBlock largeOpen;
    processor->getStateInformation (largeOpen);
    state().removeProperty (scaleFactorPropertyId, nullptr);
    state().setProperty (advancedPanelPropertyId, false, nullptr);
    juce::MemoryBlock defaultClosed;
    processor->getStateInformation (defaultClosed);

    auto& window = openEditor();
    // With no stored scale, the editor opens at the 483 × 598 default.
    ASSERT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 483, 598));

    restoreState (*processor, largeOpen);
    // The restore reaches the window later through the message loop, so the test waits for height
    // 772; 520 × 772 / 644 ≈ 623.4 gives width 623.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.getHeight() == 772; }));
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 623, 772));
    EXPECT_EQ (storedScale(), static_cast<double> (772.0f / 644.0f));
    expectPanelShown (content(), true);

    // As a host restores, on a thread of its own.
    std::thread hostThread ([&] { restoreState (*processor, defaultClosed); });
    // Joining only ends the restore; the window changes still arrive through the message loop and
    // are waited for below.
    hostThread.join();
    // The panel is waited for first; the result of the width wait below is not checked, because
    // the exact bounds are checked right after it.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !content().advancedPanel.isVisible(); }));
    // 482 is reached once the height's scale has been written back, which happens after the panel
    // change.
    pumpMessagesUntil ([&] { return window.getWidth() == 482; });
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
    expectPanelShown (content(), false);

    // The next editor opens as this one shows the state.
    editor.reset();
    // A new editor opens at the state the last one left, 482 × 598, not at the 483 default.
    EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
}

TEST_F (EditorFixture, LoadingAPresetWhileOpenKeepsTheScaleAndTheOpenTweakPanel)
{
    state().setProperty (scaleFactorPropertyId, 1.5, nullptr);
    juce::MemoryBlock presetBytes;
    processor->getStateInformation (presetBytes);

    auto& window = openEditor();
    window.setSize (600, 743);
    content().onCalibrateClicked();
    content().calibrateButton.setOpen (true);
    const auto sizeBefore = window.getBounds();
    const auto storedBefore = storedScale();

    // The preset bytes were saved with scale 1.5, yet the window is expected to keep its 600 × 743
    // size, its stored scale and its open panel.
    ASSERT_TRUE (processor->applyPresetData (presetBytes.getData(),
                                             static_cast<int> (presetBytes.getSize())));
    // Gives queued updates 100 ms to arrive, so a late change would show up in the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    EXPECT_EQ (window.getBounds(), sizeBefore);
    EXPECT_EQ (storedScale(), storedBefore);
    expectPanelShown (content(), true);
}

TEST_F (EditorFixture, AStoredScaleTooLargeForTheDisplayOpensAsLargeAsFitsAndStaysStored)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The user area excludes areas the desktop reserves, so it is the largest space the window may
    // take.
    const auto area = display->userArea;
    // Run as well on a private laptop-sized display, which it must then be given.
    const auto expected = juce::SystemStats::getEnvironmentVariable ("OXAL_TEST_DISPLAY_SIZE", {});
    if (expected.isNotEmpty())
    {
        ASSERT_EQ (juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()),
                   expected);
    }

    const auto expectAsLargeAsFits = [&] (const juce::Component& window)
    {
        EXPECT_LE (window.getWidth(), area.getWidth());
        EXPECT_LE (window.getHeight(), area.getHeight());
        if (area.getWidth() >= 780 && area.getHeight() >= 966)
        {
            EXPECT_EQ (window.getLocalBounds(), juce::Rectangle<int> (0, 0, 780, 966));
        }
        else
        {
            // One pixel more in either direction would not fit, or leave the aspect.
            EXPECT_TRUE (window.getHeight() == area.getHeight() ||
                         window.getWidth() + 1 >= area.getWidth())
                << window.getBounds().toString();
        }
        // Width must follow from height truncated to int, e.g. a 768-high display gives 520 × 768
        // / 644 ≈ 620.1 → 620.
        EXPECT_EQ (window.getWidth(),
                   static_cast<int> (520.0f * static_cast<float> (window.getHeight()) / 644.0f));
        EXPECT_EQ (storedScale(), 1.5);
    };

    state().setProperty (scaleFactorPropertyId, 1.5, nullptr);
    auto& window = openEditor();
    expectAsLargeAsFits (window);
    // Checks an exact size only when the display is 768 high.
    if (area.getHeight() == 768)
    {
        EXPECT_EQ (window.getLocalBounds(), juce::Rectangle<int> (0, 0, 620, 768));
    }
    EXPECT_EQ (window.getContent().getTransform(),
               juce::AffineTransform::scale (static_cast<float> (window.getHeight()) / 644.0f));

    // Shown on the display, a restore of the state fits it as well; so does a preset load,
    // which writes the kept scale back.
    showOnDesktop();
    juce::MemoryBlock large;
    processor->getStateInformation (large);
    // The window is shrunk first, so the wait below only succeeds if the restore makes it grow
    // again.
    window.setSize (390, 483);
    restoreState (*processor, large);
    // Waits for any change from 483 and then checks it fits the display.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.getHeight() != 483; }));
    expectAsLargeAsFits (window);
    ASSERT_TRUE (processor->applyPresetData (large.getData(), static_cast<int> (large.getSize())));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    expectAsLargeAsFits (window);

    // Resizing stores the new scale.
    window.setSize (520, 644);
    // Once the window is resized by hand, the kept 1.5 is replaced by the new size's scale, 1.0 at
    // 520 × 644.
    EXPECT_EQ (storedScale(), 1.0);
}

TEST_F (EditorFixture, TheParameterUnderTheMouseComesFromTheControlOrItsDirectParent)
{
    auto& window = openEditor();
    const int outputIndex = param ("outputId").getParameterIndex();
    const int soloIndex = param ("soloID").getParameterIndex();

    juce::Component grandparent, parent, child;
    grandparent.addChildComponent (parent);
    parent.addChildComponent (child);

    // No property on the child or its parent gives -1.
    EXPECT_EQ (window.getControlParameterIndex (child), -1);

    grandparent.getProperties().set (COMPONENT_PARAM_ID, "outputId");
    // A property on the grandparent is ignored: only the control and its direct parent are looked
    // at.
    EXPECT_EQ (window.getControlParameterIndex (child), -1);

    parent.getProperties().set (COMPONENT_PARAM_ID, "outputId");
    EXPECT_EQ (window.getControlParameterIndex (child), outputIndex);

    child.getProperties().set (COMPONENT_PARAM_ID, "soloID");
    // The child's own property is used ahead of its parent's.
    EXPECT_EQ (window.getControlParameterIndex (child), soloIndex);

    child.getProperties().set (COMPONENT_PARAM_ID, "noSuchId");
    // An unknown id on the child gives -1 and does not fall back to the parent's valid one.
    EXPECT_EQ (window.getControlParameterIndex (child), -1);
}

TEST_F (EditorFixture, TheEditorsControlsNameTheirParameters)
{
    auto& window = openEditor();
    auto& c = content();

    // Each control must resolve, through its own or its parent's property, to the index of the
    // named parameter.
    const std::pair<juce::Component*, const char*> controls[] = {
        {&c.oversampleDropdown, "oversampleId"},
        {&c.outputSlider, "outputId"},
        {&c.autogainSlider, "autogainId"},
        {&c.xyPad, "minMaxId"},
        {&c.soloButton, "soloID"},
    };
    for (const auto& [control, id] : controls)
        EXPECT_EQ (window.getControlParameterIndex (*control), param (id).getParameterIndex())
            << id;
}

TEST_F (EditorFixture, TheProcessorCreatesThisEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditorIfNeeded());

    EXPECT_NE (dynamic_cast<TemplateEffectAudioProcessorEditor*> (created.get()), nullptr);

    // The processor is told the editor is going before unique_ptr deletes it, so it drops its
    // pointer to that editor.
    processor->editorBeingDeleted (created.get());
}
