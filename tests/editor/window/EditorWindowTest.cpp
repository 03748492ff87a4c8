#include "EditorFixture.h"

#include <cmath>

namespace
{
constexpr double storedAfter598 = static_cast<double> (598.0f / 644.0f);
} // namespace

struct OpeningScale
{
    juce::var stored;
    int width, height;
    double storedAfterOpening;
};

class EditorOpeningScale : public EditorFixture, public ::testing::WithParamInterface<OpeningScale>
{
};

TEST_P (EditorOpeningScale, OpensAtTheStoredScaleAndStoresTheScaleOfItsHeight)
{
    const auto& c = GetParam();
    if (c.stored.isVoid())
        state().removeProperty (scaleFactorPropertyId, nullptr);
    else
        state().setProperty (scaleFactorPropertyId, c.stored, nullptr);

    auto& window = openEditor();

    EXPECT_EQ (window.getWidth(), c.width);
    EXPECT_EQ (window.getHeight(), c.height);
    EXPECT_EQ (storedScale(), c.storedAfterOpening);
}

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

TEST_F (EditorFixture, ASecondEditorOnTheSameStateOpensOnePixelNarrower)
{
    openEditor();
    editor.reset();

    auto& second = openEditor();

    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
}

TEST_F (EditorFixture, TheHostResizesWithinLimitsKeepingTheAspectRatio)
{
    auto& window = openEditor();
    auto* constrainer = window.getConstrainer();

    EXPECT_EQ (constrainer->getMinimumWidth(), 390);
    EXPECT_EQ (constrainer->getMinimumHeight(), 483);
    EXPECT_EQ (constrainer->getMaximumWidth(), 780);
    EXPECT_EQ (constrainer->getMaximumHeight(), 966);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), static_cast<double> (520.0f / 644.0f));
    EXPECT_TRUE (window.isResizable());

    window.setBoundsConstrained ({0, 0, 2000, 2000});
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 780, 966));
    EXPECT_EQ (storedScale(), 1.5);
    EXPECT_EQ (window.getContent().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (window.getContent().getBounds(), juce::Rectangle<int> (0, 0, 520, 644));
}

TEST_F (EditorFixture, TheGripIsASquareOfAFifthOfTheWidthInTheBottomRightCorner)
{
    auto& window = openEditor();

    window.setSize (520, 644);
    EXPECT_EQ (window.getResizeCorner().getBounds(), juce::Rectangle<int> (494, 618, 26, 26));

    window.setSize (780, 966);
    EXPECT_EQ (window.getResizeCorner().getBounds(), juce::Rectangle<int> (741, 927, 39, 39));
}

TEST_F (EditorFixture, AScaleWrittenWhileOpenSettlesWithinTwoResizes)
{
    auto& window = openEditor();

    state().setProperty (scaleFactorPropertyId, 3.0, nullptr);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 780, 966));
    EXPECT_EQ (storedScale(), 1.5);

    // What the processor's reset to the default state writes.
    state().setProperty (scaleFactorPropertyId, static_cast<double> (0.93f), nullptr);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
}

TEST_P (EditorOpeningScale, AScaleWrittenWhileOpenIsReadAsWhenOpening)
{
    const auto& c = GetParam();
    auto& window = openEditor();
    window.setSize (600, 743);

    if (c.stored.isVoid())
        state().removeProperty (scaleFactorPropertyId, nullptr);
    else
        state().setProperty (scaleFactorPropertyId, c.stored, nullptr);

    // The window then writes the scale of its height, which can take a pixel of width off.
    EXPECT_EQ (window.getHeight(), c.height);
    EXPECT_NEAR (window.getWidth(), c.width, 1);
    EXPECT_EQ (storedScale(), c.storedAfterOpening);
}

TEST_F (EditorFixture, ResettingToTheDefaultStateWhileOpenSettlesAt482By598)
{
    processor->saveDefaultState();
    auto& window = openEditor();
    window.setSize (780, 966);

    processor->loadDefaultState();

    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 482, 598));
    EXPECT_EQ (storedScale(), storedAfter598);
}

TEST_F (EditorFixture, RestoringHostStateWhileOpenKeepsTheWindowSize)
{
    auto& window = openEditor();
    window.setSize (780, 966);
    juce::MemoryBlock bigWindowState;
    processor->getStateInformation (bigWindowState);

    window.setSize (390, 483);
    processor->setStateInformation (bigWindowState.getData(),
                                    static_cast<int> (bigWindowState.getSize()));

    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 390, 483));
    EXPECT_EQ (storedScale(), 1.5);

    editor.reset();
    EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 780, 966));
}

TEST_F (EditorFixture, TheParameterUnderTheMouseComesFromTheControlOrItsDirectParent)
{
    auto& window = openEditor();
    const int outputIndex = param ("outputId").getParameterIndex();
    const int soloIndex = param ("soloID").getParameterIndex();

    juce::Component grandparent, parent, child;
    grandparent.addChildComponent (parent);
    parent.addChildComponent (child);

    EXPECT_EQ (window.getControlParameterIndex (child), -1);

    grandparent.getProperties().set (COMPONENT_PARAM_ID, "outputId");
    EXPECT_EQ (window.getControlParameterIndex (child), -1);

    parent.getProperties().set (COMPONENT_PARAM_ID, "outputId");
    EXPECT_EQ (window.getControlParameterIndex (child), outputIndex);

    child.getProperties().set (COMPONENT_PARAM_ID, "soloID");
    EXPECT_EQ (window.getControlParameterIndex (child), soloIndex);

    child.getProperties().set (COMPONENT_PARAM_ID, "noSuchId");
    EXPECT_EQ (window.getControlParameterIndex (child), -1);
}

TEST_F (EditorFixture, TheEditorsControlsNameTheirParameters)
{
    auto& window = openEditor();
    auto& c = content();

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

    processor->editorBeingDeleted (created.get());
}
