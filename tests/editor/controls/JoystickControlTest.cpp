/*
 * Tests the two-axis pad that drives two 0 to 100 parameters, "minMaxId" across and "dryWetId"
 * upwards. It covers where the knob sits for given values, pressing, dragging and double-clicking
 * with modifier keys, hover highlighting and help text, and the begin, value and end calls the
 * host receives. It also covers repaints caused by changes from another thread or made after the
 * pad is gone. A fixture builds a stub processor with the two parameters, listens to it as a host
 * would, and places a 370 x 370 pad inside a probe parent that counts the presses and releases
 * handed up to it. Mouse handlers are called directly with hand-built events, and the knob's
 * position is known only after a paint.
 */
#include "controls/JoystickControl.h"
#include "StubProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** What the host hears from the processor, in order: "begin:id", "value:id", "end:id". */
struct HostLog : juce::AudioProcessorListener
{
    juce::StringArray events;

    static juce::String idOf (juce::AudioProcessor* processor, int index)
    {
        // Maps the host's parameter index back to its id; a parameter without one logs as "?".
        auto* parameter =
            dynamic_cast<juce::AudioProcessorParameterWithID*> (processor->getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String ("?");
    }

    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        events.add ("value:" + idOf (p, index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        events.add ("begin:" + idOf (p, index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        events.add ("end:" + idOf (p, index));
    }

    // Keeps only the begin and end entries, for tests where the number of value calls during a
    // drag does not matter.
    juce::StringArray gestures() const
    {
        juce::StringArray result;
        for (const auto& e : events)
            if (!e.startsWith ("value:"))
                result.add (e);
        return result;
    }
};

/** Stands in for the editor content, which the pad hands its presses and releases to. */
struct ParentProbe : juce::Component
{
    int downs = 0, ups = 0;
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
};

/** Counts repaints of the component it is attached to, without a window. */
struct RepaintCounter : juce::CachedComponentImage
{
    // Installed as the pad's cached image, every repaint request arrives here and is counted
    // without a window. Returning false tells the component that nothing further needs repainting.
    explicit RepaintCounter (int& countIn)
        : count (countIn)
    {
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    int& count;
};

struct Report
{
    int x, y;
    bool active;
    // Copies the pad's highlighted flag at the moment of the report, not when the test reads it.
    bool highlightedThen;
};

const juce::ModifierKeys plain{juce::ModifierKeys::leftButtonModifier};
const juce::ModifierKeys withCtrl{juce::ModifierKeys::leftButtonModifier |
                                  juce::ModifierKeys::ctrlModifier};
const juce::ModifierKeys withAlt{juce::ModifierKeys::leftButtonModifier |
                                 juce::ModifierKeys::altModifier};

struct PadFixture : ::testing::Test
{
    StubProcessor processor;
    ParameterManager manager;
    HostLog host;
    std::unique_ptr<juce::Label> helpLabel = std::make_unique<juce::Label>();
    ParentProbe parent;
    std::unique_ptr<JoystickControl> pad;
    std::vector<Report> reports;

    static ParamSpec percent (const char* id)
    {
        ParamSpec spec;
        spec.id = id;
        spec.name = id;
        // Steps of 0.1 mean every value written by the pad is snapped to one decimal place.
        spec.range = juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f);
        spec.defaultValue = 50.0f;
        return spec;
    }

    void SetUp() override
    {
        manager.createLayout ({percent ("minMaxId"), percent ("dryWetId")}, processor, "OXAL_2");
        processor.addListener (&host);
        pad = makePad ("minMaxId", "dryWetId");
    }

    // The pad is destroyed while the host listener is still attached, so any gesture ends sent
    // from its destructor are still logged.
    void TearDown() override
    {
        pad.reset();
        processor.removeListener (&host);
    }

    std::unique_ptr<JoystickControl> makePad (const char* xId, const char* yId)
    {
        auto made = std::make_unique<JoystickControl> (xId, yId, &helpLabel, "node help", &manager);
        parent.setBounds (0, 0, 600, 600);
        parent.addAndMakeVisible (*made);
        made->setBounds (0, 0, 370, 370);
        // Capturing the pad's own pointer keeps highlightedThen tied to the pad that reported,
        // even while a replacement pad is being made.
        made->onValueChange = [this, p = made.get()] (int x, int y, bool active) {
            reports.push_back ({x, y, active, p->highlighted});
        };
        return made;
    }

    /** Paints the pad once, which is what places the knob. */
    juce::Image paintPad()
    {
        // At least 1 x 1, so a pad with no size can still be painted.
        juce::Image image (juce::Image::ARGB, juce::jmax (pad->getWidth(), 1),
                           juce::jmax (pad->getHeight(), 1), true);
        juce::Graphics g (image);
        pad->paint (g);
        return image;
    }

    void set (const char* id, float value) { manager.setParameterValue (id, value); }
    float amount() const { return manager.getParameterValue ("minMaxId"); }
    float mix() const { return manager.getParameterValue ("dryWetId"); }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = plain,
                            int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        // The pad is both the event and the originating component, so positions are in pad
        // coordinates. The click count lets double-clicks be built.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 pad.get(), pad.get(), now, position, now, clicks, false);
    }

    juce::Point<float> knob() const { return pad->knobCentre; }

    void clearLogs()
    {
        host.events.clear();
        reports.clear();
    }
};

// A little over half of the 0.1 parameter step.
constexpr float valueTolerance = 0.051f;

TEST_F (PadFixture, KnobCentreFollowsTheValuesInQuarterPixelSteps)
{
    struct Case
    {
        int w, h;
        float x, y;
        bool lockY;
        float cx, cy;
    };
    // At 370 x 370 the centre runs from 10.75 at 0 to 360.75 at 100 and is 185.75 at 50. The y
    // axis is inverted, and a locked y sits at the top, 10.75.
    const Case cases[] = {
        {370, 370, 0.0f, 0.0f, false, 10.75f, 360.75f},
        {370, 370, 100.0f, 100.0f, false, 360.75f, 10.75f},
        {370, 370, 50.0f, 50.0f, false, 185.75f, 185.75f},
        {370, 295, 50.0f, 50.0f, false, 185.75f, 147.75f},
        {370, 370, 50.0f, 0.0f, true, 185.75f, 10.75f},
        // No larger than the knob: the knob stays at the offset whatever the value.
        {19, 19, 100.0f, 0.0f, false, 10.75f, 10.75f},
        {12, 370, 100.0f, 100.0f, false, 10.75f, 10.75f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " at " + juce::String (c.x) +
                      "/" + juce::String (c.y));
        pad->setSize (c.w, c.h);
        pad->lockY = c.lockY;
        set ("minMaxId", c.x);
        set ("dryWetId", c.y);
        paintPad();
        EXPECT_FLOAT_EQ (knob().x, c.cx);
        EXPECT_FLOAT_EQ (knob().y, c.cy);
    }
}

TEST_F (PadFixture, PaintsTheKnobWhereItsCentreIs)
{
    set ("minMaxId", 100.0f);
    set ("dryWetId", 0.0f);
    const auto image = paintPad();

    const auto centre = knob().toInt();
    // The centre is opaque near-white. Nine pixels to the left lies the opaque dark outline,
    // twelve to the left nothing, and the pad's middle at (185, 185) is not painted at all.
    EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), 0xfffcfcfcu);
    // The outline ring, then nothing beyond the knob.
    const auto outline = image.getPixelAt (centre.x - 9, centre.y);
    EXPECT_EQ (outline.getAlpha(), 255);
    EXPECT_NEAR (outline.getRed(), 0x41, 6);
    EXPECT_EQ (image.getPixelAt (centre.x - 12, centre.y).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (185, 185).getAlpha(), 0);
}

TEST_F (PadFixture, PressOnTheKnobJumpsToThePointerInsideBothGestures)
{
    paintPad();
    // (188, 180) is about 6.6 pixels from the knob at (185.75, 185.75), so the press grabs it.
    // Worked: 178.5 / 351 = 0.5085 gives 50.9, and 1 - 170.5 / 351 = 0.5142 gives 51.4. The report
    // rounds both to 51.
    pad->mouseDown (event ({188.0f, 180.0f}));

    // (188 - 9.5) / 351 and 1 - (180 - 9.5) / 351, snapped to the parameters' 0.1 steps.
    EXPECT_NEAR (amount(), 50.9f, valueTolerance);
    EXPECT_NEAR (mix(), 51.4f, valueTolerance);
    EXPECT_TRUE (pad->dragging);
    EXPECT_EQ (host.events, juce::StringArray ({"begin:minMaxId", "begin:dryWetId",
                                                "value:minMaxId", "value:dryWetId"}));
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back().x, 51);
    EXPECT_EQ (reports.back().y, 51);
    EXPECT_EQ (parent.downs, 1);

    // Released far outside the pad: both gestures still end, in the same order.
    clearLogs();
    pad->mouseUp (event ({-40.0f, 900.0f}));
    EXPECT_EQ (host.events, juce::StringArray ({"end:minMaxId", "end:dryWetId"}));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_FALSE (reports.back().active);
    EXPECT_EQ (parent.ups, 1);
}

TEST_F (PadFixture, PressOffTheKnobChangesNothingAndTheDragThatFollowsNeither)
{
    paintPad();
    // (30, 30) is far from the knob, so nothing moves, yet the parent still receives the press and
    // the release.
    pad->mouseDown (event ({30.0f, 30.0f}));
    pad->mouseDrag (event ({300.0f, 300.0f}));
    pad->mouseUp (event ({300.0f, 300.0f}));

    EXPECT_FALSE (pad->dragging);
    EXPECT_FLOAT_EQ (amount(), 50.0f);
    EXPECT_FLOAT_EQ (mix(), 50.0f);
    EXPECT_TRUE (host.events.isEmpty());
    EXPECT_EQ (parent.downs, 1);
    EXPECT_EQ (parent.ups, 1);
}

TEST_F (PadFixture, DragModifiersChooseTheAxesAndEdgesClamp)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        juce::Point<float> to;
        float amount, mix;
        int reportX, reportY;
    };
    // The press at (186, 186) leaves amount 50.3 and mix 49.7.
    const Case cases[] = {
        {"both axes", plain, {50.0f, 320.0f}, 11.5f, 11.5f, 12, 12},
        {"alt: dry/wet only", withAlt, {50.0f, 320.0f}, 50.3f, 11.5f, 50, 12},
        {"ctrl: amount only", withCtrl, {50.0f, 320.0f}, 11.5f, 49.7f, 12, 50},
        {"past the lower left", plain, {-50.0f, 500.0f}, 0.0f, 0.0f, 0, 0},
        {"past the upper right", plain, {1000.0f, -100.0f}, 100.0f, 100.0f, 100, 100},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set ("minMaxId", 50.0f);
        set ("dryWetId", 50.0f);
        paintPad();
        pad->mouseDown (event ({186.0f, 186.0f}));
        // Clears the press's report, so only the drag's single report is checked.
        reports.clear();

        pad->mouseDrag (event (c.to, c.mods));
        EXPECT_NEAR (amount(), c.amount, valueTolerance);
        EXPECT_NEAR (mix(), c.mix, valueTolerance);
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0].x, c.reportX);
        EXPECT_EQ (reports[0].y, c.reportY);
        EXPECT_TRUE (reports[0].active);

        pad->mouseUp (event (c.to));
    }

    // The last drag pinned both values at 100: the knob sits in the upper right corner.
    paintPad();
    EXPECT_FLOAT_EQ (knob().x, 360.75f);
    EXPECT_FLOAT_EQ (knob().y, 10.75f);
}

TEST_F (PadFixture, CtrlPressAnywhereMovesBothAxesThenCtrlDragOnlyTheAmount)
{
    paintPad();
    // With ctrl held the press grabs even though (40, 300) is far from the knob. Worked: 30.5 /
    // 351 gives 8.7 and 1 - 290.5 / 351 gives 17.2. The ctrl drag then gives 290.5 / 351 = 82.8
    // and leaves mix alone.
    pad->mouseDown (event ({40.0f, 300.0f}, withCtrl));
    EXPECT_TRUE (pad->dragging);
    EXPECT_NEAR (amount(), 8.7f, valueTolerance);
    EXPECT_NEAR (mix(), 17.2f, valueTolerance);

    pad->mouseDrag (event ({300.0f, 100.0f}, withCtrl));
    EXPECT_NEAR (amount(), 82.8f, valueTolerance);
    EXPECT_NEAR (mix(), 17.2f, valueTolerance);

    pad->mouseUp (event ({300.0f, 100.0f}));
    // Only gestures are compared, since the number of value calls depends on the drag.
    EXPECT_EQ (host.gestures(), juce::StringArray ({"begin:minMaxId", "begin:dryWetId",
                                                    "end:minMaxId", "end:dryWetId"}));
}

TEST_F (PadFixture, DoubleClickOnTheKnobRestoresBothDefaultsEvenWithYLocked)
{
    for (const bool locked : {false, true})
    {
        SCOPED_TRACE (locked ? "locked" : "free");
        pad->lockY = locked;
        set ("minMaxId", 20.0f);
        set ("dryWetId", 80.0f);
        paintPad();

        // The offset of (3, -3) is within the grab radius. Both parameters return to their default
        // of 50, even with y locked.
        pad->mouseDoubleClick (event (knob() + juce::Point<float> (3.0f, -3.0f), plain, 2));
        EXPECT_FLOAT_EQ (amount(), 50.0f);
        EXPECT_FLOAT_EQ (mix(), 50.0f);
    }

    set ("minMaxId", 20.0f);
    paintPad();
    clearLogs();
    // (300, 300) is off the knob, so nothing resets and the host hears nothing.
    pad->mouseDoubleClick (event ({300.0f, 300.0f}, plain, 2));
    EXPECT_FLOAT_EQ (amount(), 20.0f);
    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (PadFixture, DoubleClickResetIsOneBalancedGesturePerParameter)
{
    set ("minMaxId", 20.0f);
    paintPad();
    clearLogs();
    pad->mouseDoubleClick (event (knob(), plain, 2));
    EXPECT_EQ (host.events,
               juce::StringArray ({"begin:minMaxId", "begin:dryWetId", "value:minMaxId",
                                   "value:dryWetId", "end:minMaxId", "end:dryWetId"}));
}

TEST_F (PadFixture, YLockPinsTheKnobAtTheTopAndTheDragMovesOnlyTheAmount)
{
    set ("dryWetId", 30.0f);
    pad->lockY = true;
    paintPad();
    // With y locked the knob sits at the top even though mix is 30.
    EXPECT_FLOAT_EQ (knob().y, 10.75f);

    pad->mouseDown (event (knob()));
    pad->mouseDrag (event ({100.0f, 300.0f}));
    // Worked: (100 - 9.5) / 351 = 0.2578 gives 25.8. The report still gives mix as 30, not the
    // pinned position.
    EXPECT_NEAR (amount(), 25.8f, valueTolerance);
    EXPECT_FLOAT_EQ (mix(), 30.0f);
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back().y, 30);
    pad->mouseUp (event ({100.0f, 300.0f}));
}

TEST_F (PadFixture, HoverOnTheKnobHighlightsShowsHelpAndReportsTheValues)
{
    set ("minMaxId", 62.4f);
    set ("dryWetId", 37.6f);
    paintPad();

    // The offset (6, 6) is about 8.5 pixels from the centre, inside the radius of 10. 62.4 and
    // 37.6 are reported rounded to 62 and 38.
    pad->mouseMove (event (knob() + juce::Point<float> (6.0f, 6.0f), {}));
    EXPECT_TRUE (pad->highlighted);
    EXPECT_EQ (helpLabel->getText(), "node help");
    EXPECT_EQ (pad->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].x, 62);
    EXPECT_EQ (reports[0].y, 38);
    EXPECT_TRUE (reports[0].active);
    // The read-out shows the amount only while the knob is highlighted, so the flag
    // must already be set when the first report arrives.
    EXPECT_TRUE (reports[0].highlightedThen);

    // Exactly on the grab radius is off the knob.
    pad->mouseMove (event (knob() + juce::Point<float> (10.0f, 0.0f), {}));
    EXPECT_FALSE (pad->highlighted);
    EXPECT_EQ (helpLabel->getText(), "");
    EXPECT_EQ (pad->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_FALSE (reports[1].active);

    // Even with the pointer back on the knob, a release leaves it unhighlighted.
    pad->mouseMove (event (knob(), {}));
    pad->mouseUp (event (knob()));
    EXPECT_FALSE (pad->highlighted);
}

TEST_F (PadFixture, PadNoLargerThanTheKnobSetsAnAxisByTheSideOfThePointer)
{
    pad->setSize (19, 19);
    paintPad();
    // A 19 x 19 pad leaves the knob no room to travel, so each axis jumps to 0 or 100 according to
    // which side of the centre the pointer is on. The ctrl press grabs, and the plain drag that
    // follows moves both axes.
    pad->mouseDown (event ({5.0f, 15.0f}, withCtrl));
    EXPECT_FLOAT_EQ (amount(), 0.0f);
    EXPECT_FLOAT_EQ (mix(), 0.0f);
    pad->mouseDrag (event ({15.0f, 5.0f}));
    EXPECT_FLOAT_EQ (amount(), 100.0f);
    EXPECT_FLOAT_EQ (mix(), 100.0f);
    pad->mouseUp (event ({15.0f, 5.0f}));
}

TEST_F (PadFixture, UnknownParametersReadAsZeroAndNeverGetGestures)
{
    // Unknown ids read as 0, putting the knob in the lower-left corner. No gesture is sent across
    // the press, drag, release and double-click.
    pad = makePad ("noSuchX", "noSuchY");
    paintPad();
    EXPECT_FLOAT_EQ (knob().x, 10.75f);
    EXPECT_FLOAT_EQ (knob().y, 360.75f);

    pad->mouseDown (event ({200.0f, 200.0f}, withCtrl));
    pad->mouseDrag (event ({100.0f, 100.0f}));
    pad->mouseUp (event ({100.0f, 100.0f}));
    paintPad();
    pad->mouseDoubleClick (event (knob(), plain, 2));

    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (PadFixture, ClosingMidDragEndsTheOpenGestures)
{
    paintPad();
    pad->mouseDown (event (knob()));
    // Destroying the pad in the middle of a drag must still close both gestures, in order.
    pad.reset();
    EXPECT_EQ (host.gestures(), juce::StringArray ({"begin:minMaxId", "begin:dryWetId",
                                                    "end:minMaxId", "end:dryWetId"}));
}

/** Runs the message loop long enough for the pad's automation watch to tick. */
void runPostedCalls()
{
    // 150 ms of the message loop runs whatever the pad posted from other threads.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
}

TEST_F (PadFixture, ChangeFromAnotherThreadRepaintsOnlyOnTheMessageThread)
{
    // Drains anything already pending, so only the changes below are counted.
    runPostedCalls();
    int repaints = 0;
    // The pad takes ownership of the counter.
    pad->setCachedComponentImage (new RepaintCounter (repaints));

    // On the message thread the repaint is immediate.
    repaints = 0;
    set ("minMaxId", 10.0f);
    EXPECT_GE (repaints, 1);

    repaints = 0;
    std::thread automation ([this] { set ("minMaxId", 90.0f); });
    // A change made on another thread must not repaint at once; the repaint only arrives when the
    // message loop runs.
    automation.join();
    EXPECT_EQ (repaints, 0);

    runPostedCalls();
    EXPECT_GE (repaints, 1);
}

TEST_F (PadFixture, AutomationDoesNothingOnceThePadIsGone)
{
    runPostedCalls();
    int repaints = 0;
    pad->setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0;

    std::thread automation (
        [this]
        {
            set ("minMaxId", 90.0f);
            set ("dryWetId", 10.0f);
        });
    automation.join();
    // The pad is destroyed before its posted work can run, and that work must then cause no
    // repaint.
    pad.reset();

    runPostedCalls();
    EXPECT_EQ (repaints, 0);
}
TEST_F (PadFixture, PadsComeAndGoWhileAutomationRuns)
{
    std::atomic<bool> running{true};
    std::thread automation (
        [this, &running]
        {
            // Alternates between the two parameters with values from 0 to 100, for as long as the
            // flag stays set.
            for (int i = 0; running; ++i)
                set (i % 2 == 0 ? "minMaxId" : "dryWetId", static_cast<float> (i % 101));
        });

    // Thirty pads are made and destroyed with only brief message-loop runs, while the other thread
    // keeps changing values. There are no expectations, so the test passes if it runs to the end.
    for (int round = 0; round < 30; ++round)
    {
        pad = makePad ("minMaxId", "dryWetId");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        pad.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // The thread is stopped and joined before the final drain, so no new changes are posted after
    // it.
    running = false;
    automation.join();
    runPostedCalls();
}
} // namespace
