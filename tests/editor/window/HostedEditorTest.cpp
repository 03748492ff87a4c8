/*
 * Parameterised tests that load the plug-in in each format, open its editor in an EditorHost
 * window and check its size, drawing, saved state, behaviour while audio runs, and mouse handling.
 * The fixture loads a fresh instance for every test. Tests act like a user by moving the pointer
 * and pressing the button through EditorHost, and they pump messages between steps because the
 * editor responds through the message loop. VST2 runs skip or cut short every check that needs the
 * host to resize the editor. main runs the suite through runTestsInFreshHome.
 */
#include "EditorHost.h"
#include "HostedPlugin.h"
#include "PluginFormats.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
struct HostedEditor : ::testing::TestWithParam<PluginFormat>
{
    // GoogleTest builds a new fixture for each test, so each test gets its own instance from
    // load(). A failed load leaves this null, which is why every test asserts on it first.
    std::unique_ptr<juce::AudioPluginInstance> plugin = load();

    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        juce::String error;
        auto instance = HostedPlugin::load (pluginFileOf (GetParam()), 48000.0, 512, 2, error);
        // EXPECT rather than ASSERT, because ASSERT macros only work in functions returning void;
        // the loader's error text is printed on failure.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioProcessorParameter* findParameter (const char* id) const
    {
        // The plain id goes through publishedId with the current format before the lookup; callers
        // treat a null result as a failure.
        return HostedPlugin::findParameter (*plugin, publishedId (GetParam(), id));
    }

    static juce::Rectangle<int> sizeOf (const juce::Component& c)
    {
        // Built at origin (0, 0), so comparing two results compares width and height only and
        // ignores position.
        return {c.getWidth(), c.getHeight()};
    }

    /** Enough of the window is painted, in enough colours, to be the editor and not an
        empty or uniformly cleared frame. */
    static void expectDrawn (EditorHost::Window& window)
    {
        const auto image = EditorHost::capture (window);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), window.getWidth());
        EXPECT_EQ (image.getHeight(), window.getHeight());

        // More than 1% of pixels must be brighter than 0.1 and more than 32 distinct ARGB values
        // must appear; at 483 x 598 that is more than 2888 lit pixels.
        int lit = 0;
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                lit += c.getBrightness() > 0.1f ? 1 : 0;
                colours.insert (c.getARGB());
            }

        EXPECT_GT (lit, image.getWidth() * image.getHeight() / 100);
        EXPECT_GT (colours.size(), 32u);
    }
};
} // namespace

OXAL_INSTANTIATE_FOR_BOTH_FORMATS (HostedEditor);

TEST_P (HostedEditor, OpensAtItsDefaultSizeAndResizesFromTheHostKeepingItsAspect)
{
    ASSERT_NE (plugin, nullptr);
    EditorHost::Window window (*plugin);
    ASSERT_NE (window.getEditor(), nullptr);
    EditorHost::pumpMessages (800);

    // The VST2 layer hands the host its editor's size one pixel narrower.
    const int defaultWidth = GetParam() == PluginFormat::vst2 ? 482 : 483;
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (defaultWidth, 598));
    expectDrawn (window);

    // A VST2 host has no way to ask an editor for a size of its own choosing.
    if (GetParam() == PluginFormat::vst2)
        return;

    // 780 x 966 has the canvas ratio 520 / 644 (about 0.8075), so it is expected to be taken
    // exactly.
    window.resizeFromHost (780, 966);
    EditorHost::pumpMessages (500);
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (780, 966));
    expectDrawn (window);

    window.resizeFromHost (2000, 2000);
    EditorHost::pumpMessages (200);
    // The larger request is expected to leave the editor at 780 x 966 rather than grow it.
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (780, 966));

    window.resizeFromHost (100, 100);
    EditorHost::pumpMessages (200);
    // The tiny request is expected to give 390 x 483, half of 780 x 966, which keeps the same
    // ratio.
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (390, 483));

    window.resizeFromHost (600, 600);
    EditorHost::pumpMessages (500);
    const auto size = sizeOf (*window.getEditor());
    // A square request cannot keep the ratio, so only the resulting ratio is checked, within 0.003
    // of 520 / 644.
    EXPECT_NEAR (static_cast<double> (size.getWidth()) / size.getHeight(), 520.0 / 644.0, 0.003);
    expectDrawn (window);
}

TEST_P (HostedEditor, KeepsItsSizeInTheHostState)
{
    if (GetParam() == PluginFormat::vst2)
        GTEST_SKIP() << "a VST2 host cannot resize the editor";
    ASSERT_NE (plugin, nullptr);
    {
        // The window is closed at the end of this block, so the state below is saved with no
        // editor open and holds the last host size.
        EditorHost::Window window (*plugin);
        EditorHost::pumpMessages (300);
        window.resizeFromHost (780, 966);
        EditorHost::pumpMessages (300);
    }
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Messages are pumped after restoring and before the new window opens, so the editor opens
    // from the restored state.
    EditorHost::pumpMessages (100);

    EditorHost::Window window (*restored);
    EditorHost::pumpMessages (300);
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (780, 966));
}

TEST_P (HostedEditor, FollowsAStateTheHostRestoresWhileItIsOpen)
{
    if (GetParam() == PluginFormat::vst2)
        GTEST_SKIP() << "a VST2 host cannot resize the editor";
    ASSERT_NE (plugin, nullptr);
    EditorHost::Window window (*plugin);
    EditorHost::pumpMessages (300);
    // This is taken at the default size before any resize or click, so it holds the small,
    // closed-panel state.
    juce::MemoryBlock smallClosed;
    plugin->getStateInformation (smallClosed);

    // The calibrate button, at (260, 617) on the 520 x 644 canvas, opens the tweak panel,
    // whose controls draw yellow lines between (25, 520) and (495, 569), where the closed
    // editor shows only greys.
    const auto onCanvas = [&window] (float x, float y)
    {
        // Maps canvas points to window pixels by height; at 772 pixels the scale is about 1.199,
        // so the button (260, 617) lands at (312, 740).
        const float scale = static_cast<float> (window.getHeight()) / 644.0f;
        return (juce::Point<float> (x, y) * scale).roundToInt();
    };
    const auto panelShown = [&]
    {
        const auto image = EditorHost::capture (window);
        const auto from = onCanvas (25.0f, 520.0f), to = onCanvas (495.0f, 569.0f);
        int yellow = 0;
        // At 772 pixels high this scans (30, 623) up to (593, 682); at 598 pixels it scans (23,
        // 483) up to (460, 528).
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // A pixel counts as yellow when red is above 150 and exceeds blue by more than 60;
                // more than 100 of them means the panel is shown.
                yellow += c.getRed() > 150 && c.getRed() - c.getBlue() > 60 ? 1 : 0;
            }
        return yellow > 100;
    };
    window.resizeFromHost (623, 772);
    EditorHost::pumpMessages (200);
    EditorHost::movePointer (window.localPointToGlobal (onCanvas (260.0f, 617.0f)));
    EditorHost::pumpMessages (100);
    EditorHost::setLeftButton (true);
    EditorHost::setLeftButton (false);
    EditorHost::pumpMessages (500);
    ASSERT_TRUE (panelShown());
    juce::MemoryBlock largeOpen;
    plugin->getStateInformation (largeOpen);

    plugin->setStateInformation (smallClosed.getData(), static_cast<int> (smallClosed.getSize()));
    EditorHost::pumpMessages (300);
    // Restoring the small state while the window is open must shrink both the editor and the host
    // window, and hide the panel.
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (482, 598));
    EXPECT_EQ (sizeOf (window), juce::Rectangle<int> (482, 598));
    EXPECT_FALSE (panelShown());

    plugin->setStateInformation (largeOpen.getData(), static_cast<int> (largeOpen.getSize()));
    EditorHost::pumpMessages (300);
    EXPECT_EQ (sizeOf (*window.getEditor()), juce::Rectangle<int> (623, 772));
    EXPECT_EQ (sizeOf (window), juce::Rectangle<int> (623, 772));
    EXPECT_TRUE (panelShown());
    expectDrawn (window);
}

TEST_P (HostedEditor, OpeningAndClosingWhileAudioAndAutomationRunNeverCrashes)
{
    ASSERT_NE (plugin, nullptr);
    auto* amount = findParameter ("minMaxId");
    auto* mix = findParameter ("dryWetId");
    auto* solo = findParameter ("soloID");
    ASSERT_TRUE (amount != nullptr && mix != nullptr && solo != nullptr);

    // The automation callback runs on the player's thread and receives a running block count.
    EditorHost::AudioPlayer player (*plugin, 48000.0, 256);
    // Every block moves the pad's parameters from the audio thread, so notices to the
    // editor are in flight whenever it closes.
    player.automation = [=] (juce::AudioPluginInstance&, int block)
    {
        // Over successive blocks, amount ramps from 0 to 0.99 every 100 blocks, mix steps by 0.07
        // and wraps, and solo flips every 25 blocks; at block 30 that gives 0.30, 0.10 and 1.
        amount->setValue (static_cast<float> (block % 100) / 100.0f);
        mix->setValue (static_cast<float> ((block * 7) % 100) / 100.0f);
        solo->setValue (block % 50 < 25 ? 0.0f : 1.0f);
    };
    player.startThread();

    for (int round = 0; round < 25; ++round)
    {
        EditorHost::Window window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        // Each window stays open for a different number of pumps (10, 30, 50, 70 or 90), so closes
        // happen at varied points in the audio.
        EditorHost::pumpMessages (10 + (round % 5) * 20);
    }

    // Blocks must keep advancing after the last close, showing the audio thread did not stall
    // while editors closed.
    const int blocksBefore = player.blocksPlayed.load();
    EditorHost::pumpMessages (100);
    EXPECT_GT (player.blocksPlayed.load(), blocksBefore);
    player.stopThread (4000);
}

namespace
{
/** Counts the change gestures a hosted plug-in reports for each parameter. */
struct GestureCounter : juce::AudioProcessorListener
{
    // Maps keyed by parameter index; reading an index through operator[] creates a zero entry, so
    // an unseen parameter reads as 0.
    std::map<int, int> begun, ended;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begun[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ended[index];
    }
};
} // namespace

TEST_P (HostedEditor, ADragOnTheKnobMovesAmountAndMixInOneGestureEach)
{
    if (GetParam() == PluginFormat::vst2)
        GTEST_SKIP() << "after other editors in this process the VST2's release is sometimes lost";
    ASSERT_NE (plugin, nullptr);
    auto* amount = findParameter ("minMaxId");
    auto* mix = findParameter ("dryWetId");
    ASSERT_TRUE (amount != nullptr && mix != nullptr);
    const float amountBefore = amount->getValue();
    const float mixBefore = mix->getValue();

    EditorHost::Window window (*plugin);
    EditorHost::pumpMessages (600);
    GestureCounter gestures;
    // Added after the editor has opened and removed before the checks, so only the drag's gestures
    // are counted.
    plugin->addListener (&gestures);

    // At the default amount and mix the knob sits in the middle of the 370 x 370 pad,
    // which starts at (75, 149) on the 520 x 644 canvas.
    const float scale = static_cast<float> (window.getHeight()) / 644.0f;
    // The pad's centre on the canvas is (260.75, 334.75), scaled by the window height like the
    // other canvas points.
    const auto knob = (juce::Point<float> (75.0f + 185.75f, 149.0f + 185.75f) * scale).roundToInt();
    const auto start = window.localPointToGlobal (knob);

    EditorHost::movePointer (start);
    EditorHost::pumpMessages (150);
    EditorHost::setLeftButton (true);
    EditorHost::pumpMessages (150);
    for (int step = 1; step <= 10; ++step)
    {
        // Ten steps of (6, -5) end 60 pixels right of and 50 above the press point.
        EditorHost::movePointer (start + juce::Point<int> (6 * step, -5 * step));
        EditorHost::pumpMessages (30);
    }
    EditorHost::setLeftButton (false);
    // A VST2 editor sees the release only when the host next gives it idle time.
    for (int wait = 0; wait < 20 && (gestures.ended[amount->getParameterIndex()] == 0 ||
                                     gestures.ended[mix->getParameterIndex()] == 0);
         ++wait)
        EditorHost::pumpMessages (100);
    EditorHost::pumpMessages (100);
    plugin->removeListener (&gestures);

    EXPECT_GT (amount->getValue(), amountBefore + 0.1f);
    EXPECT_GT (mix->getValue(), mixBefore + 0.1f);
    for (auto* parameter : {amount, mix})
    {
        const int index = parameter->getParameterIndex();
        // Exactly one begin and one end per parameter: a drag split into several gestures or one
        // left open fails here.
        EXPECT_EQ (gestures.begun[index], 1) << parameter->getName (64);
        EXPECT_EQ (gestures.ended[index], 1) << parameter->getName (64);
    }
}

TEST_P (HostedEditor, QuickClicksOnTheSoloToggleAreNeverLost)
{
    ASSERT_NE (plugin, nullptr);
    auto* solo = findParameter ("soloID");
    ASSERT_NE (solo, nullptr);

    EditorHost::Window window (*plugin);
    EditorHost::pumpMessages (600);

    // The solo toggle's centre, (40, 65) on the 520 x 644 canvas.
    const float scale = static_cast<float> (window.getHeight()) / 644.0f;
    // At the default height of 598 the scale is about 0.929, so (40, 65) becomes (37, 60).
    const auto toggle = (juce::Point<float> (40.0f, 65.0f) * scale).roundToInt();
    EditorHost::movePointer (window.localPointToGlobal (toggle));
    EditorHost::pumpMessages (200);

    // Press and release reach the display together, as a trackpad's tap does. A click
    // that has not arrived within half a second waits for something else to bring it.
    int lost = 0;
    for (int click = 0; click < 60; ++click)
    {
        const bool wasOn = solo->getValue() > 0.5f;
        EditorHost::setLeftButton (true);
        EditorHost::setLeftButton (false);
        // Up to 50 pumps of 10 are allowed for the value to flip; a click still unflipped after
        // that counts as lost.
        for (int wait = 0; wait < 50 && (solo->getValue() > 0.5f) == wasOn; ++wait)
            EditorHost::pumpMessages (10);
        lost += (solo->getValue() > 0.5f) == wasOn ? 1 : 0;
        EditorHost::pumpMessages (30);
    }
    EXPECT_EQ (lost, 0);
}

int main (int argc, char** argv)
{
    // Every test runs through runTestsInFreshHome with this folder name.
    return runTestsInFreshHome (argc, argv, "oxal-hosted-editor-test-home");
}
