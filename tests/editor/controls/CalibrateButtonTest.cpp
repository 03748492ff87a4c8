#include "controls/CalibrateButton.h"
#include "EditorFixture.h"
#include "OxalImages.h"

#include <gtest/gtest.h>

namespace
{
constexpr int cellCount = 14;

juce::Image filmstrip()
{
    return juce::ImageCache::getFromMemory (OxalImages::calibrate_filmstrip_png,
                                            OxalImages::calibrate_filmstrip_pngSize);
}

struct Step
{
    int frame;
    bool animating;
};

/** Runs the timer steps one by one until the button stops its timer (at most 50). */
std::vector<Step> runUntilStopped (CalibrateButton& button)
{
    std::vector<Step> steps;
    button.startTimer (16);
    while (button.isTimerRunning() && steps.size() < 50)
    {
        button.timerCallback();
        steps.push_back ({button.frame, button.animating});
    }
    return steps;
}

void expectRun (const std::vector<Step>& steps, int firstFrame, int stepDirection)
{
    ASSERT_EQ (steps.size(), 13u);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ (steps[i].frame, firstFrame + stepDirection * (int) (i + 1)) << "step " << i;
        // Clicks are ignored while animating; the last step leaves the button at rest.
        EXPECT_EQ (steps[i].animating, i + 1 < steps.size()) << "step " << i;
    }
}

juce::Image paintAt (CalibrateButton& button, int width, int height)
{
    button.setBounds (0, 0, width, height);
    return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
}

/** Counts pixels with at least the given alpha whose colour passes the test. */
template <typename Test>
int countPixels (const juce::Image& image, int minAlpha, Test test)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() >= minAlpha && test (c))
                ++count;
        }
    return count;
}

bool isYellow (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 180;
}

bool isLightGrey (juce::Colour c)
{
    return c.getRed() > 150 && std::abs (c.getRed() - c.getBlue()) < 12;
}
} // namespace

TEST (CalibrateButton, OpenRunStepsThirteenCellsAndCloseRunStepsBack)
{
    CalibrateButton button (filmstrip(), cellCount);
    EXPECT_EQ (button.frame, 0);
    EXPECT_EQ (button.direction, 1);

    // Between the click and the first step the button is not yet animating, so a
    // second click in those first 16 ms is still taken.
    button.startTimer (16);
    EXPECT_FALSE (button.animating);
    button.stopTimer();

    expectRun (runUntilStopped (button), 0, +1);
    EXPECT_EQ (button.frame, 13);
    EXPECT_EQ (button.direction, -1);
    EXPECT_FALSE (button.isTimerRunning());

    expectRun (runUntilStopped (button), 13, -1);
    EXPECT_EQ (button.frame, 0);
    EXPECT_EQ (button.direction, 1);
    EXPECT_FALSE (button.isTimerRunning());
}

TEST (CalibrateButton, SetOpenJumpsToEitherRestAndTheNextRunGoesTheOtherWay)
{
    CalibrateButton button (filmstrip(), cellCount);
    button.setOpen (true);
    EXPECT_EQ (button.frame, 13);
    EXPECT_EQ (button.direction, -1);
    EXPECT_FALSE (button.animating);
    expectRun (runUntilStopped (button), 13, -1);

    // Called in the middle of a run, it ends the run at the rest it names.
    button.startTimer (16);
    button.timerCallback();
    button.timerCallback();
    ASSERT_TRUE (button.animating);
    button.setOpen (false);
    EXPECT_EQ (button.frame, 0);
    EXPECT_EQ (button.direction, 1);
    EXPECT_FALSE (button.animating);
    EXPECT_FALSE (button.isTimerRunning());
}

TEST (CalibrateButton, RunsEndWhateverTheCellCount)
{
    for (int count : {0, 1, 2})
    {
        CalibrateButton button (filmstrip(), count);
        const auto steps = runUntilStopped (button);
        EXPECT_LE (steps.size(), 1u) << count << " cells";
        EXPECT_FALSE (button.isTimerRunning()) << count << " cells";
        button.setOpen (true);
        EXPECT_GE (button.frame, 0) << count << " cells";
        paintAt (button, 86, 28); // must not draw outside the picture
    }
}

TEST (CalibrateButton, DrawsTheCellOfItsFrameIntoTheFixedArea)
{
    const auto strip = filmstrip();
    ASSERT_EQ (strip.getWidth(), 258);
    ASSERT_EQ (strip.getHeight(), 1176);

    CalibrateButton button (strip, cellCount);
    for (int frame = 0; frame < cellCount; ++frame)
    {
        button.frame = frame;
        const auto painted = paintAt (button, 86, 28);

        juce::Image expected (juce::Image::ARGB, 86, 28, true);
        {
            juce::Graphics g (expected);
            g.drawImage (strip, 0, 0, 86, 28, 0, frame * 84, 258, 84);
        }
        int different = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 86; ++x)
                if (painted.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    ++different;
        EXPECT_EQ (different, 0) << "frame " << frame;
    }

    // The closed rest shows the grey "tweak" pill, the open rest the yellow "close" one.
    button.frame = 0;
    const auto closed = paintAt (button, 86, 28);
    EXPECT_EQ (countPixels (closed, 200, isYellow), 0);
    EXPECT_GT (countPixels (closed, 200, isLightGrey), 30);
    button.frame = 13;
    EXPECT_GT (countPixels (paintAt (button, 86, 28), 200, isYellow), 30);

    // A larger button still gets the cell at 86 x 28 in its top-left corner.
    button.frame = 0;
    const auto large = paintAt (button, 200, 80);
    const auto outside = [&]
    {
        int count = 0;
        for (int y = 0; y < large.getHeight(); ++y)
            for (int x = 0; x < large.getWidth(); ++x)
                if ((x >= 86 || y >= 28) && large.getPixelAt (x, y).getAlpha() > 0)
                    ++count;
        return count;
    }();
    EXPECT_EQ (outside, 0);
    EXPECT_GT (countPixels (large, 200, isLightGrey), 30);
}

TEST_F (EditorFixture, ASecondCalibrateClickIsTakenOnlyBeforeTheFirstStep)
{
    openEditor();
    auto& c = content();
    auto& button = c.calibrateButton;
    const auto panelState = [&]
    { return static_cast<bool> (state().getProperty (advancedPanelPropertyId, false)); };

    button.onClick();
    EXPECT_TRUE (c.advancedPanel.isVisible());
    EXPECT_TRUE (panelState());

    // Within the first 16 ms the click still counts: the panel closes again.
    button.onClick();
    EXPECT_FALSE (c.advancedPanel.isVisible());
    EXPECT_FALSE (panelState());

    // Once the flap has moved, clicks are ignored until it rests.
    button.timerCallback();
    button.onClick();
    EXPECT_FALSE (c.advancedPanel.isVisible());
    EXPECT_FALSE (panelState());
    while (button.isTimerRunning())
        button.timerCallback();
    EXPECT_EQ (button.frame, 13);

    button.onClick();
    EXPECT_TRUE (c.advancedPanel.isVisible());
    EXPECT_TRUE (panelState());
}
