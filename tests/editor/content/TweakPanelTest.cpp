/*
 * Checks the tweak panel on its own, outside the editor. The checks cover where each slider sits
 * and how it is styled, which parameter it is bound to, how its value layer turns a normalised
 * value into an animation frame, and the title and help it shows on hover. Drag tests cover the
 * range, the gestures and the drag directions, and further tests cover an unbound slider and the
 * painted image. TweakPanel feeds synthetic mouse events straight to the sliders, while
 * TweakPanelOnScreen puts the panel in a window and sends events through its peer. controlCases
 * and helpTexts are index-parallel tables shared by several tests.
 */
#include "content/AdvancedPanel.h"
#include "content/EditorIds.h"
#include "OxalAnimations.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** The tweak panel as the editor content holds it, with the content's main help label. */
struct TweakPanel : ::testing::Test
{
    // The panel, declared last, is built before this body runs with the address of the still-empty
    // helpLabel pointer. Filling the pointer here lets the panel reach the label through it.
    // setSize then lays out the panel at the content's size.
    TweakPanel()
    {
        helpLabel = std::make_unique<juce::Label>();
        panel.setSize (470, 75);
    }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        // The id must exist, because the result is dereferenced without a check.
        return *processor.parameterManager.valueTreeState->getParameter (id);
    }

    void setNormalised (const juce::String& id, float value)
    {
        // The value is normalised to 0..1, and the host and listeners are notified, as automation
        // would do.
        param (id).setValueNotifyingHost (value);
    }

    juce::String title() const { return panel.titleLabel->getText(); }
    juce::String help() const { return helpLabel->getText(); }

    // downAt is the press position. The event counts as dragged whenever position differs from it.
    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position,
                              juce::Point<float> downAt, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, downAt, now, clicks, position != downAt);
    }

    /** Presses, moves by (dx, dy) in 20 steps and releases, as a mouse would. */
    void drag (juce::Slider& slider, float dx, float dy)
    {
        const juce::Point<float> start (20.0f, 20.0f);
        slider.mouseDown (mouseAt (slider, start, start));
        for (int step = 1; step <= 20; ++step)
        {
            // t runs from 0.05 to 1. For example, a drag by (0, -100) passes (20, -5) at step 5
            // and ends at (20, -80).
            const auto t = (float) step / 20.0f;
            slider.mouseDrag (mouseAt (slider, start + juce::Point<float> (dx * t, dy * t), start));
        }
        const auto end = start + juce::Point<float> (dx, dy);
        slider.mouseUp (mouseAt (slider, end, start));
    }

    // Declaration order matters: the processor must exist before the panel, which binds to its
    // parameters, and helpLabel must exist before its address is passed.
    TemplateEffectAudioProcessor processor;
    std::unique_ptr<juce::Label> helpLabel;
    AdvancedPanel panel{processor, &helpLabel};
};

// Counts gesture begins and ends, so a test can check that one drag makes exactly one gesture.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        ++begun;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

    int begun = 0;
    int ended = 0;
};

struct ControlCase
{
    // A pointer to member lets one table reach each slider of any panel.
    LottieSmoothSlider AdvancedPanel::*member;
    const char* name;
    const char* paramId;
    const char* label;
    juce::Rectangle<int> bounds;
    juce::Slider::SliderStyle style;
    bool reversed;
};

// Tilt and hi preserve are the reversed controls. The order of this table matches helpTexts index
// for index.
const ControlCase controlCases[] = {
    {&AdvancedPanel::attackSlider,
     "attack",
     "attackId",
     "attack:",
     {11, 31, 40, 33},
     juce::Slider::RotaryHorizontalVerticalDrag,
     false},
    {&AdvancedPanel::releaseSlider,
     "release",
     "releaseId",
     "release:",
     {43, 34, 40, 33},
     juce::Slider::RotaryHorizontalVerticalDrag,
     false},
    {&AdvancedPanel::ratioSlider,
     "ratio",
     "ratioId",
     "ratio:",
     {91, 26, 40, 40},
     juce::Slider::RotaryVerticalDrag,
     false},
    {&AdvancedPanel::punchSlider,
     "punch",
     "transientBoostId",
     "punch:",
     {142, 29, 46, 40},
     juce::Slider::RotaryVerticalDrag,
     false},
    {&AdvancedPanel::harmonicsSlider,
     "harmonics",
     "harmonicId",
     "harmonics:",
     {192, 29, 60, 40},
     juce::Slider::RotaryVerticalDrag,
     false},
    {&AdvancedPanel::shapeSlider,
     "shape",
     "curveId",
     "shape:",
     {261, 29, 60, 40},
     juce::Slider::RotaryVerticalDrag,
     false},
    {&AdvancedPanel::tiltSlider,
     "tilt",
     "tiltId",
     "tilt:",
     {334, 28, 53, 40},
     juce::Slider::RotaryVerticalDrag,
     true},
    {&AdvancedPanel::loPreserveSlider,
     "lo preserve",
     "loPreserveId",
     "lo preserve:",
     {403, 35, 28, 28},
     juce::Slider::RotaryHorizontalVerticalDrag,
     false},
    {&AdvancedPanel::hiPreserveSlider,
     "hi preserve",
     "hiPreserveId",
     "hi preserve:",
     {430, 35, 28, 28},
     juce::Slider::RotaryHorizontalVerticalDrag,
     true},
};

const char* const helpTexts[] = {
    "sets how fast the compressor engages",
    "sets how fast the compressor disengages",
    "sets the compression intensity",
    "emphasizes attack transients on percussive material",
    "adds gain-reduction dependent harmonic saturation",
    "emphasizes high and low frequencies in the signal",
    "tilts the compressor\xe2\x80\x99s focus towards the low or high frequencies",
    "leaves frequencies below the cutoff point un-compressed",
    "leaves frequencies above the cutoff point un-compressed",
};
} // namespace

TEST_F (TweakPanel, ControlsHaveTheirParameterStyleAndPlace)
{
    EXPECT_EQ (panel.titleLabel->getBounds(), juce::Rectangle<int> (0, 0, 470, 20));
    EXPECT_EQ (title(), "tweak panel");

    for (const auto& c : controlCases)
    {
        SCOPED_TRACE (c.name);
        auto& slider = panel.*c.member;
        EXPECT_EQ (slider.getBounds(), c.bounds);
        EXPECT_EQ (slider.getSliderStyle(), c.style);
        EXPECT_EQ (slider.getValueLayer().isReversed(), c.reversed);
        EXPECT_EQ (slider.getBackgroundLayer().isReversed(), c.reversed);
        // The parameter id travels in the component's properties under COMPONENT_PARAM_ID.
        EXPECT_EQ (slider.getProperties()[COMPONENT_PARAM_ID].toString(), c.paramId);
        // 200 px of drag covers the whole range, which the drag tests below rely on.
        EXPECT_EQ (slider.getMouseDragSensitivity(), 200);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (slider.getMouseCursor(),
                   juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        // The layers cover the control and leave every click to it.
        for (auto* layer : {&slider.getValueLayer(), &slider.getBackgroundLayer()})
        {
            EXPECT_EQ (layer->getBounds(), slider.getLocalBounds());
            bool clicks = true, childClicks = true;
            layer->getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_FALSE (clicks || childClicks);
        }
        // A lower child index means the background layer is drawn under the value layer.
        EXPECT_LT (slider.getIndexOfChildComponent (&slider.getBackgroundLayer()),
                   slider.getIndexOfChildComponent (&slider.getValueLayer()));
    }
}

// Growing the panel by 60 x 20 moves every slider down by 10, half the added height. Only punch
// and harmonics also move right, by 30 (142 to 172 and 192 to 222), half the added width.
TEST_F (TweakPanel, PunchAndHarmonicsFollowThePanelsWidth)
{
    panel.setSize (530, 95);
    EXPECT_EQ (panel.titleLabel->getBounds(), juce::Rectangle<int> (0, 0, 530, 20));
    EXPECT_EQ (panel.attackSlider.getBounds(), juce::Rectangle<int> (11, 41, 40, 33));
    EXPECT_EQ (panel.releaseSlider.getBounds(), juce::Rectangle<int> (43, 44, 40, 33));
    EXPECT_EQ (panel.ratioSlider.getBounds(), juce::Rectangle<int> (91, 36, 40, 40));
    EXPECT_EQ (panel.punchSlider.getBounds(), juce::Rectangle<int> (172, 39, 46, 40));
    EXPECT_EQ (panel.harmonicsSlider.getBounds(), juce::Rectangle<int> (222, 39, 60, 40));
    EXPECT_EQ (panel.shapeSlider.getBounds(), juce::Rectangle<int> (261, 39, 60, 40));
    EXPECT_EQ (panel.tiltSlider.getBounds(), juce::Rectangle<int> (334, 38, 53, 40));
    EXPECT_EQ (panel.loPreserveSlider.getBounds(), juce::Rectangle<int> (403, 45, 28, 28));
    EXPECT_EQ (panel.hiPreserveSlider.getBounds(), juce::Rectangle<int> (430, 45, 28, 28));
}

TEST_F (TweakPanel, ChildrenAreStackedReleaseFirstTitleLast)
{
    const juce::Component* expected[] = {
        &panel.releaseSlider,   &panel.attackSlider,     &panel.ratioSlider,
        &panel.harmonicsSlider, &panel.shapeSlider,      &panel.punchSlider,
        &panel.tiltSlider,      &panel.loPreserveSlider, &panel.hiPreserveSlider,
        panel.titleLabel.get(),
    };
    // Release is at the back and the title is on top of all sliders.
    ASSERT_EQ (panel.getNumChildComponents(), (int) std::size (expected));
    for (int i = 0; i < panel.getNumChildComponents(); ++i)
        EXPECT_EQ (panel.getChildComponent (i), expected[i]) << i;
}

// One row of the frame table: the slider, its parameter, a normalised value and the frame expected
// for it.
struct FrameCase
{
    LottieSmoothSlider AdvancedPanel::*member;
    const char* paramId;
    float normalised;
    int frame;
};

TEST_F (TweakPanel, ValueLayerShowsTheNormalisedValueTiltAndHiPreserveReversed)
{
    // Defaults first: tilt 0 sits in the middle, hi preserve at 20 kHz shows frame 0.
    EXPECT_EQ (panel.tiltSlider.getValueLayer().getFrame(), 63);
    EXPECT_EQ (panel.hiPreserveSlider.getValueLayer().getFrame(), 0);
    EXPECT_EQ (panel.loPreserveSlider.getValueLayer().getFrame(), 0);

    // Frames run from 0 to 127. Half the range gives 63, below 0.5 × 127 = 63.5, and reversed
    // controls count down from 127. The ratio frame follows the normalised value and not the ratio
    // itself.
    const FrameCase cases[] = {
        {&AdvancedPanel::attackSlider, "attackId", 0.0f, 0},
        {&AdvancedPanel::attackSlider, "attackId", 0.5f, 63},
        {&AdvancedPanel::attackSlider, "attackId", 1.0f, 127},
        {&AdvancedPanel::tiltSlider, "tiltId", 0.0f, 127},
        {&AdvancedPanel::tiltSlider, "tiltId", 1.0f, 0},
        {&AdvancedPanel::hiPreserveSlider, "hiPreserveId", 0.0f, 127},
        {&AdvancedPanel::hiPreserveSlider, "hiPreserveId", 1.0f, 0},
        {&AdvancedPanel::loPreserveSlider, "loPreserveId", 1.0f, 127},
        // Ratio's normalisation is inverted: 20:1 at 0, 2:1 at 1.
        {&AdvancedPanel::ratioSlider, "ratioId", 0.0f, 0},
        {&AdvancedPanel::ratioSlider, "ratioId", 1.0f, 127},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramId) + " at " + juce::String (c.normalised));
        setNormalised (c.paramId, c.normalised);
        EXPECT_EQ ((panel.*c.member).getValueLayer().getFrame(), c.frame);
        // Without hover, value changes must leave the title alone.
        EXPECT_EQ (title(), "tweak panel");
    }

    setNormalised ("ratioId", 0.0f);
    EXPECT_EQ (panel.ratioSlider.getTextFromValue (panel.ratioSlider.getValue()), "20:1");
}

TEST_F (TweakPanel, HoverShowsNameValueAndHelpThenRestores)
{
    for (size_t i = 0; i < std::size (controlCases); ++i)
    {
        const auto& c = controlCases[i];
        SCOPED_TRACE (c.name);
        auto& slider = panel.*c.member;
        const auto at = slider.getLocalBounds().getCentre().toFloat();

        slider.mouseEnter (mouseAt (slider, at, at));
        EXPECT_EQ (title(),
                   juce::String (c.label) + " " + param (c.paramId).getCurrentValueAsText());
        EXPECT_EQ (help(), juce::String::fromUTF8 (helpTexts[i]));
        // A hovered control shows its background layer at full alpha. After exit the alpha is
        // compared within 1/255, because component alpha is stored as a byte, so 0.5 cannot be
        // kept exactly.
        EXPECT_FLOAT_EQ (slider.getBackgroundLayer().getAlpha(), 1.0f);

        slider.mouseExit (mouseAt (slider, at, at));
        EXPECT_EQ (title(), "tweak panel");
        EXPECT_EQ (help(), "");
        EXPECT_NEAR (slider.getBackgroundLayer().getAlpha(), 0.5f, 1.0f / 255.0f);
    }

    const auto at = panel.attackSlider.getBounds().getCentre().toFloat();
    panel.attackSlider.mouseEnter (mouseAt (panel.attackSlider, at, at));
    // The loop changed no values, so attack still shows its default.
    EXPECT_EQ (title(), "attack: 23ms");

    // Leaving the panel's own background clears the help label; the title is the sliders'.
    panel.mouseExit (mouseAt (panel, at, at));
    EXPECT_EQ (help(), "");
}

TEST_F (TweakPanel, TwoHundredPixelsDragTheWholeRangeInOneGesture)
{
    GestureCounter gestures;
    processor.addListener (&gestures);

    setNormalised ("transientBoostId", 0.0f);
    drag (panel.punchSlider, 0.0f, -100.0f);
    // The starting value is 0, and 100 of the 200 px sensitivity gives about half the range. A
    // second drag of 100 px reaches the top, and each drag makes one gesture.
    EXPECT_NEAR (param ("transientBoostId").getValue(), 0.5f, 0.01f);
    drag (panel.punchSlider, 0.0f, -100.0f);
    EXPECT_FLOAT_EQ (param ("transientBoostId").getValue(), 1.0f);
    EXPECT_EQ (panel.punchSlider.getValueLayer().getFrame(), 127);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);

    // Punch takes vertical drags only; attack takes both directions.
    drag (panel.punchSlider, -200.0f, 0.0f);
    EXPECT_FLOAT_EQ (param ("transientBoostId").getValue(), 1.0f);

    setNormalised ("attackId", 0.0f);
    drag (panel.attackSlider, 200.0f, 0.0f);
    EXPECT_FLOAT_EQ (param ("attackId").getValue(), 1.0f);
    drag (panel.attackSlider, 0.0f, 200.0f);
    // Attack rises on a drag to the right and falls on a drag downward.
    EXPECT_FLOAT_EQ (param ("attackId").getValue(), 0.0f);

    // A double-click returns to the parameter's default, 23 ms.
    const juce::Point<float> at (20.0f, 20.0f);
    panel.attackSlider.mouseDoubleClick (mouseAt (panel.attackSlider, at, at, 2));
    EXPECT_EQ (param ("attackId").getCurrentValueAsText(), "23ms");

    // The listener lives on the stack while the processor outlives the test body, so it must be
    // removed before it goes out of scope.
    processor.removeListener (&gestures);
}

TEST_F (TweakPanel, UnknownParameterEditsNothingAndShowsFrameZero)
{
    std::unique_ptr<juce::Label> title;
    RLottieManager manager;
    int size = 0;
    const auto* json = OxalAnimations::getNamedResource ("Attack_json", size);
    // A slider bound to an id the parameter tree does not have, with its own animation manager.
    LottieSmoothSlider slider (*processor.parameterManager.valueTreeState, "noSuchId",
                               "none:", &title, &helpLabel, juce::String::fromUTF8 (json, size),
                               "tweak panel", "", &manager, &processor.parameterManager, "");
    slider.setSize (40, 33);
    EXPECT_EQ (slider.getValueLayer().getFrame(), 0);

    drag (slider, 0.0f, -200.0f);
    EXPECT_EQ (slider.getValueLayer().getFrame(), 0);
    // The drag must leave the frame at 0, and the background animation is never loaded.
    EXPECT_FALSE (slider.getBackgroundLayer().getAnimation()->isLoaded());
}

TEST_F (TweakPanel, PaintsItsTitleRowAndEveryControl)
{
    setNormalised ("transientBoostId", 0.7f);
    // The panel is painted at twice its size into an opaque RGB image, so every coordinate below
    // is doubled.
    juce::Image picture (juce::Image::RGB, 470 * 2, 75 * 2, true);
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        panel.paintEntireComponent (g, false);
    }

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("OXAL_SNAPSHOT_DIR", {});
        folder.isNotEmpty())
    {
        juce::File file (juce::File (folder).getChildFile ("tweak-panel.png"));
        // The file is deleted first because FileOutputStream appends to an existing file. The
        // image is written only when the snapshot folder variable is set.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // Pixel (5, 100) is panel point (2.5, 50), left of every slider, so it shows the panel's own
    // background.
    EXPECT_EQ (picture.getPixelAt (5, 100).getARGB(), 0xff171717u);

    // Each control shows its yellow value line somewhere inside its bounds.
    for (const auto& c : controlCases)
    {
        SCOPED_TRACE (c.name);
        // Bounds are doubled to match the image. More than 20 pixels that are bright in red and
        // green and low in blue must fall inside each control.
        const auto area = (panel.*c.member).getBounds() * 2;
        int yellow = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = picture.getPixelAt (x, y);
                if (p.getRed() > 230 && p.getGreen() > 230 && p.getBlue() < 170)
                    ++yellow;
            }
        EXPECT_GT (yellow, 20);
    }
}

namespace
{
/** The panel in a window of its own, fed mouse events through its peer as the window
    system would. Needs a display (the test command provides one). */
struct TweakPanelOnScreen : TweakPanel
{
    // Skipped without a display. Otherwise the panel gets a window of its own at (60, 60).
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display";

        panel.setTopLeftPosition (60, 60);
        panel.addToDesktop (0);
        panel.setVisible (true);
    }

    void TearDown() override
    {
        // After a skipped SetUp the panel was never added, so it is removed only when it is on the
        // desktop.
        if (panel.isOnDesktop())
            panel.removeFromDesktop();
    }

    /** Moves the pointer to a point of the panel, pressed or not. The pointer itself moves
        as well: the framework's hover checks read its live position. */
    void mouseTo (juce::Point<int> inPanel, bool pressed = false)
    {
        // With the button modifier the event acts as a press or a drag, and without it the event
        // moves or releases the pointer.
        juce::Desktop::setMousePosition (panel.localPointToGlobal (inPanel));
        panel.getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, inPanel.toFloat(),
            pressed ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                    : juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::Time::currentTimeMillis());
    }
};
} // namespace

TEST_F (TweakPanelOnScreen, TitleFollowsTheValueWhileHoveredAndDragged)
{
    GestureCounter gestures;
    processor.addListener (&gestures);

    const auto attackCentre = panel.attackSlider.getBounds().getCentre();
    // The walk starts at (5, 60), left of attack at x 11, so the next move enters the slider.
    mouseTo ({5, 60});
    mouseTo (attackCentre);
    EXPECT_EQ (title(), "attack: 23ms");
    EXPECT_EQ (help(), "sets how fast the compressor engages");

    // Automation while hovered rewrites the title; the picture follows.
    setNormalised ("attackId", 0.5f);
    EXPECT_EQ (title(), "attack: 50ms");
    EXPECT_EQ (panel.attackSlider.getValueLayer().getFrame(), 63);

    // A real drag: 100 pixels up from the middle reaches the top of the range.
    mouseTo (attackCentre, true);
    for (int dy = 10; dy <= 100; dy += 10)
        mouseTo (attackCentre - juce::Point<int> (0, dy), true);
    EXPECT_EQ (title(), "attack: 150ms");
    mouseTo (attackCentre - juce::Point<int> (0, 100));
    EXPECT_FLOAT_EQ (param ("attackId").getValue(), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // Onto the panel's background: the title returns, the help text goes.
    mouseTo ({5, 60});
    EXPECT_EQ (title(), "tweak panel");
    EXPECT_EQ (help(), "");
    // Once the pointer has left, automation no longer rewrites the title.
    setNormalised ("attackId", 0.0f);
    EXPECT_EQ (title(), "tweak panel");

    // The listener is removed before the stack-held counter is destroyed.
    processor.removeListener (&gestures);
}
