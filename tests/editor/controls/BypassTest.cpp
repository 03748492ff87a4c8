/*
 * Tests the bypass logo and the full-size bypass screen over a real processor. It checks that both
 * tag themselves with the "bypass" parameter, that a mouse release with any button turns bypass on
 * from the logo and off from the screen, that the logo writes its help text while hovered, and how
 * each one paints. Each control is put in a desktop window of its own and driven with raw peer
 * mouse events, so press, drag and release go through the framework's normal dispatch. The last
 * test opens the whole editor and checks that, once bypass is on, the screen covers every other
 * control.
 */
#include "controls/BypassScreen.h"
#include "controls/OpenBypass.h"
#include "EditorFixture.h"
#include "OxalImages.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** The bypass controls over a real processor, with the editor's left help label. */
struct BypassFixture : ::testing::Test
{
    TemplateEffectAudioProcessor processor;
    // The processor must be declared before the logo and screen, because both are built from this
    // pointer into it.
    ParameterManager* manager = &processor.parameterManager;
    // The logo gets the address of this pointer, not the label itself, so resetting the pointer
    // later leaves the logo with no label to write into.
    std::unique_ptr<juce::Label> leftHelpLabel = std::make_unique<juce::Label>();
    OpenBypass logo{manager, "bypass", &leftHelpLabel, "bypass plugin"};
    BypassScreen screen{manager, "bypass", overlay()};

    static juce::Image overlay()
    {
        return juce::ImageCache::getFromMemory (OxalImages::bypass_overlay_png,
                                                OxalImages::bypass_overlay_pngSize);
    }

    float bypass() const
    {
        // Reads the stored value straight from the value tree state rather than through the
        // manager, so the check sees what the processor holds.
        return processor.parameterManager.valueTreeState->getRawParameterValue ("bypass")->load();
    }

    void setBypass (float value) { manager->setParameterValue ("bypass", value); }
};

/** Puts a component on the desktop as a window of its own and sends it mouse events through
    its window, as the framework does for real ones. */
struct OnDesktop
{
    juce::Component& component;

    OnDesktop (juce::Component& c, juce::Rectangle<int> bounds)
        : component (c)
    {
        component.setBounds (bounds);
        component.setVisible (true);
        // Giving the component a peer of its own is what makes getPeer() non-null in send().
        component.addToDesktop (0);
    }

    ~OnDesktop() { component.removeFromDesktop(); }

    void send (float x, float y, juce::ModifierKeys mods)
    {
        // The peer compares the held buttons in mods with the previous event: a button appearing
        // gives a press, a held button with a new position gives a drag, and the button going away
        // gives a release. Because the component is the window, its local coordinates are the
        // peer's coordinates.
        component.getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, {x, y}, mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::Time::currentTimeMillis());
    }

    void press (juce::Point<float> at, juce::ModifierKeys button)
    {
        // A plain move to the point comes first, so the press arrives as a separate event at that
        // point and not wherever the last event left the pointer.
        send (at.x, at.y, {});
        send (at.x, at.y, button);
    }

    void dragTo (juce::Point<float> at, juce::ModifierKeys button) { send (at.x, at.y, button); }

    void release (juce::Point<float> at) { send (at.x, at.y, {}); }

    /** Moves the system's pointer there, and tells the window as the system would. */
    bool movePointerTo (juce::Point<int> local)
    {
        juce::Desktop::setMousePosition (component.localPointToGlobal (local));
        send ((float) local.x, (float) local.y, {});
        // Tests assert on this result, because the hover-dependent painting they check only means
        // something if the pointer really ended up where it was sent.
        return component.isMouseOver (false);
    }
};

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);

// Returns the highest alpha of any pixel, or 0 for an empty image.
int maxAlpha (const juce::Image& image)
{
    int result = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());
    return result;
}

/** Rows and columns that hold pixels passing the test. */
template <typename Test>
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    // Stays empty if no pixel passes. The first passing pixel seeds the rectangle and each later
    // one widens it.
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({x, y, 1, 1});
    return bounds;
}
} // namespace

TEST_F (BypassFixture, BothNameTheBypassParameterForTheHost)
{
    EXPECT_EQ (logo.getProperties()[COMPONENT_PARAM_ID].toString(), "bypass");
    EXPECT_EQ (screen.getProperties()[COMPONENT_PARAM_ID].toString(), "bypass");
}

TEST_F (BypassFixture, LogoReleaseWithAnyButtonSwitchesBypassOnEvenOffTheLogo)
{
    OnDesktop window (logo, {100, 100, 84, 54});
    for (auto button : {left, right, middle})
    {
        // Bypass is reset each pass, so every button starts from off.
        setBypass (0.0f);
        // Pressed on the logo, dragged off and released elsewhere: the release still
        // belongs to the logo, and only the release acts.
        window.press ({42.0f, 27.0f}, button);
        // (-60, 120) lies outside the 84 x 54 window, so the release below also happens off the
        // logo.
        window.dragTo ({-60.0f, 120.0f}, button);
        // Printing the raw flags tells which button failed.
        EXPECT_EQ (bypass(), 0.0f) << button.getRawFlags();
        window.release ({-60.0f, 120.0f});
        EXPECT_EQ (bypass(), 1.0f) << button.getRawFlags();
    }
}

TEST_F (BypassFixture, ScreenReleaseWithAnyButtonSwitchesBypassOff)
{
    OnDesktop window (screen, {100, 100, 260, 322});
    for (auto button : {left, right, middle})
    {
        setBypass (1.0f);
        // The press lands at (130, 100) in a 260 x 322 window and the drag ends near its
        // lower-left corner; only the release turns bypass off.
        window.press ({130.0f, 100.0f}, button);
        window.dragTo ({10.0f, 300.0f}, button);
        EXPECT_EQ (bypass(), 1.0f) << button.getRawFlags();
        window.release ({10.0f, 300.0f});
        EXPECT_EQ (bypass(), 0.0f) << button.getRawFlags();
    }
}

TEST_F (BypassFixture, LogoWritesItsHelpWhileTheMouseIsOverIt)
{
    OnDesktop window (logo, {100, 100, 84, 54});
    window.send (42.0f, 27.0f, {});
    EXPECT_EQ (leftHelpLabel->getText(), "bypass plugin");
    // (300, 300) is outside the 84 x 54 logo, so the help text is cleared to empty.
    window.send (300.0f, 300.0f, {});
    EXPECT_EQ (leftHelpLabel->getText(), "");

    // Before the editor has made its label there is nothing to write into.
    leftHelpLabel.reset();
    // These moves carry no expectations; the test only requires them to complete while the label
    // pointer is null.
    window.send (42.0f, 27.0f, {});
    window.send (300.0f, 300.0f, {});
}

TEST_F (BypassFixture, LogoShowsItsBrightCellAtRestAndItsFaintCellUnderTheMouse)
{
    OnDesktop window (logo, {100, 100, 84, 54});
    // At rest the brightest pixel has alpha about 179 and under the pointer about 77. Moving away
    // again must restore the rest cell.
    ASSERT_FALSE (window.movePointerTo ({-200, -50}));
    EXPECT_NEAR (maxAlpha (logo.createComponentSnapshot (logo.getLocalBounds())), 179, 3);

    ASSERT_TRUE (window.movePointerTo ({42, 27}));
    EXPECT_NEAR (maxAlpha (logo.createComponentSnapshot (logo.getLocalBounds())), 77, 3);

    ASSERT_FALSE (window.movePointerTo ({-200, -50}));
    EXPECT_NEAR (maxAlpha (logo.createComponentSnapshot (logo.getLocalBounds())), 179, 3);
}

TEST_F (BypassFixture, LogoCellIsFittedCentredKeepingItsShape)
{
    // The 252 x 54 cell fills the width of a 168 x 108 logo: 168 x 36, from y 36 to 72.
    logo.setBounds (0, 0, 168, 108);
    const auto painted = logo.createComponentSnapshot (logo.getLocalBounds());
    const auto ink =
        inkBounds (painted, painted.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; });
    // The ink must keep inside the 36 to 72 band, be wider than half the logo and sit centred on x
    // 84.
    EXPECT_GE (ink.getY(), 36);
    EXPECT_LE (ink.getBottom(), 72);
    EXPECT_GT (ink.getWidth(), 84);
    EXPECT_NEAR (ink.getCentreX(), 84, 3);
}

TEST_F (BypassFixture, ScreenShowsTheVersionUnderItsCaption)
{
    // At 520 x 644 the centre is (260, 322). The band searched runs from 26 to 86 below it.
    screen.setBounds (0, 0, 520, 644);
    const auto painted = screen.createComponentSnapshot (screen.getLocalBounds());

    // Grey, centred across, its middle 42 pixels below the centre.
    const auto version =
        inkBounds (painted, {0, 322 + 26, 520, 60},
                   [] (juce::Colour c)
                   { return c.getRed() > 0x40 && std::abs (c.getRed() - c.getBlue()) < 8; });
    ASSERT_FALSE (version.isEmpty());
    EXPECT_NEAR (version.getCentreX(), 260, 2);
    EXPECT_NEAR (version.getCentreY(), 322 + 42, 3);
    // The version text must stay under 12 pixels high, and its brightest red must stay between
    // 0x50 and 0x79.
    EXPECT_LT (version.getHeight(), 12);
    int brightest = 0;
    for (int y = version.getY(); y < version.getBottom(); ++y)
        for (int x = version.getX(); x < version.getRight(); ++x)
            brightest = juce::jmax (brightest, (int) painted.getPixelAt (x, y).getRed());
    // Thin strokes of a small font never reach full cover.
    EXPECT_GE (brightest, 0x50);
    EXPECT_LE (brightest, 0x79);
}

TEST_F (EditorFixture, TheLogoSwitchesBypassOnAndTheScreenOverEverythingSwitchesItOff)
{
    openEditor();
    auto& peer = showOnDesktop();
    auto& c = content();
    const auto send = [&] (juce::Point<int> inContent, juce::ModifierKeys mods)
    {
        // The peer belongs to the editor, so points given in content coordinates are converted
        // into the editor's space.
        const auto at = editor->getLocalPoint (&c, inContent.toFloat());
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    const juce::Point<int> onLogo (80, 30);

    // A move, a left press and a release on the logo turn bypass on.
    send (onLogo, {});
    send (onLogo, left);
    send (onLogo, {});
    EXPECT_EQ (param ("bypass").getValue(), 1.0f);
    c.refresh();
    ASSERT_TRUE (c.bypassScreen.isVisible());

    // The screen lies over the logo and every other control and takes their clicks.
    for (auto p : {onLogo, juce::Point<int> (260, 322), {0, 0}, {519, 643}})
        EXPECT_EQ (c.getComponentAt (p), &c.bypassScreen) << p.toString();

    // The pointer is already at this point, so no plain move is needed. This time the click lands
    // on the screen, which turns bypass off.
    send (onLogo, left);
    send (onLogo, {});
    EXPECT_EQ (param ("bypass").getValue(), 0.0f);
    c.refresh();
    EXPECT_FALSE (c.bypassScreen.isVisible());
}
