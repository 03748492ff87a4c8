/*
 * Tests the preset push button and toggle button: the icon colours each type paints at rest and
 * under the mouse, how presses reach their callbacks, and the help text written into a shared
 * label. Painting is judged by opaqueColours, which paints through paintComponent and keeps the
 * exact colours of fully opaque pixels only. Anti-aliased edges therefore drop out, and an icon's
 * body must be one flat colour. Mouse handlers are called directly with events from mouseEventAt,
 * and each test gets a fresh label whose unique_ptr address the buttons receive.
 */
#include "controls/QEPPresetButton.h"
#include "controls/QEPPresetToggleButton.h"
#include "PresetWidgetTestSupport.h"

#include <set>

namespace
{
// Exact ARGB words compared with whole pixels, so no tolerance applies.
const juce::uint32 grey = 0xff888888;
const juce::uint32 yellow = 0xfffdfc98;

/** The colours of the fully opaque pixels of the painted component. */
std::set<juce::uint32> opaqueColours (juce::Component& component)
{
    const auto image = paintComponent (component);
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() == 255)
                colours.insert (pixel.getARGB());

    return colours;
}

/** A left click, pressed and released at the same place. */
void click (juce::Component& component, juce::Point<float> position)
{
    // Press and release at the same point, with no drag in between.
    component.mouseDown (mouseEventAt (component, position));
    component.mouseUp (mouseEventAt (component, position));
}

class PresetButtonTest : public ::testing::Test
{
protected:
    std::unique_ptr<juce::Label> label = std::make_unique<juce::Label>();
};
} // namespace

TEST_F (PresetButtonTest, EachPushButtonTypeDrawsItsIconGreyAndYellowUnderTheMouse)
{
    // Types 0 to 5 each have a push icon, expected grey at rest and yellow once hovered.
    for (int type = 0; type <= 5; ++type)
    {
        QEPPresetButton button (&label, "next preset");
        button.setSize (54, 54);
        button.setType (type);

        EXPECT_EQ (opaqueColours (button), std::set<juce::uint32> ({grey})) << type;

        button.mouseEnter (mouseEventAt (button, {5.0f, 5.0f}));
        EXPECT_EQ (opaqueColours (button), std::set<juce::uint32> ({yellow})) << type;
        writeShot (button, "button-" + juce::String (type) + "-lit");
    }
}

TEST_F (PresetButtonTest, OtherTypesLoadNoPicture)
{
    QEPPresetButton button (&label, {});
    button.setSize (18, 18);

    // On a fresh button, types outside 0 to 5 paint no opaque pixel.
    for (const auto type : {-1, 6, 7, 8})
    {
        button.setType (type);
        EXPECT_TRUE (opaqueColours (button).empty()) << type;
    }

    // After a known type has loaded a picture, switching to an unknown type keeps that picture.
    button.setType (1);
    button.setType (6);
    EXPECT_FALSE (opaqueColours (button).empty()) << "an unknown type keeps the picture";
}

TEST_F (PresetButtonTest, ActsOnThePressForAnyButtonAndWritesItsHelpWhileHovered)
{
    QEPPresetButton button (&label, "next preset");
    button.setSize (16, 16);
    button.setType (1);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    int labelChanges = 0;
    label->onTextChange = [&] { ++labelChanges; };

    button.mouseEnter (mouseEventAt (button, {8.0f, 8.0f}));
    EXPECT_EQ (label->getText(), "next preset");

    // The release lands outside the 16-pixel button after a drag, yet one click is counted, so the
    // action happens on the press.
    button.mouseDown (mouseEventAt (button, {8.0f, 8.0f}));
    button.mouseDrag (mouseEventAt (button, {30.0f, 8.0f}));
    button.mouseUp (mouseEventAt (button, {30.0f, 8.0f}));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.isHovered()) << "lit until the mouse leaves";

    // A right press is acted on as well, giving the second click.
    button.mouseDown (mouseEventAt (button, {8.0f, 8.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 2);

    button.mouseExit (mouseEventAt (button, {30.0f, 8.0f}));
    EXPECT_FALSE (button.isHovered());
    EXPECT_EQ (label->getText(), "");
    // onTextChange never fired even though the text changed twice, so the help text is set without
    // notification.
    EXPECT_EQ (labelChanges, 0);
}

TEST_F (PresetButtonTest, WorksWithoutAHelpLabelOrCallback)
{
    // The pointer holds no label and the toggle gets a null pointer; hovering, pressing and a
    // notifying toggle must still run.
    std::unique_ptr<juce::Label> notYetMade;
    QEPPresetButton button (&notYetMade, "save preset");
    QEPPresetToggleButton toggle (nullptr);
    toggle.setType (PresetButtonType::solo);

    button.mouseEnter (mouseEventAt (button, {1.0f, 1.0f}));
    button.mouseDown (mouseEventAt (button, {1.0f, 1.0f}));
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (toggle.getToggleState());
}

TEST_F (PresetButtonTest, ToggleStateTexts)
{
    struct Case
    {
        int type;
        bool on;
        const char* text;
    };

    // Only types 6 and 7 have state texts; other types, here -1 and 3, write an empty string on
    // hover.
    for (const auto& c :
         {Case{7, true, "solo on"}, Case{7, false, "solo off"}, Case{6, true, "tooltips on"},
          Case{6, false, "tooltips off"}, Case{-1, true, ""}, Case{3, false, ""}})
    {
        QEPPresetToggleButton toggle (&label);
        toggle.setType (c.type);
        toggle.setToggleState (c.on, juce::dontSendNotification);

        toggle.mouseEnter (mouseEventAt (toggle, {1.0f, 1.0f}));
        EXPECT_EQ (label->getText(), c.text) << c.type << " " << c.on;

        toggle.mouseExit (mouseEventAt (toggle, {30.0f, 1.0f}));
        EXPECT_EQ (label->getText(), "");
    }
}

TEST_F (PresetButtonTest, AClickTogglesAndWritesTheNewStateText)
{
    QEPPresetToggleButton solo (&label);
    solo.setBounds (0, 0, 18, 18);
    solo.setVisible (true); // a hidden button ignores clicks
    solo.setType (PresetButtonType::solo);
    int toggles = 0;
    solo.onToggle = [&] { ++toggles; };

    solo.mouseEnter (mouseEventAt (solo, {9.0f, 9.0f}));
    // The first click switches the state on and writes the new state's text at once while the
    // mouse is still over the button, which is lit yellow.
    click (solo, {9.0f, 9.0f});

    EXPECT_TRUE (solo.getToggleState());
    EXPECT_EQ (label->getText(), "solo on");
    EXPECT_EQ (toggles, 1);
    EXPECT_EQ (opaqueColours (solo), std::set<juce::uint32> ({yellow}));

    click (solo, {9.0f, 9.0f});
    EXPECT_EQ (label->getText(), "solo off");
    EXPECT_EQ (toggles, 2);

    solo.mouseExit (mouseEventAt (solo, {30.0f, 9.0f}));
    EXPECT_EQ (label->getText(), "");
    // Leaving clears the text and returns the icon to grey.
    EXPECT_EQ (opaqueColours (solo), std::set<juce::uint32> ({grey}));
}

TEST_F (PresetButtonTest, AStateSetWithANotificationWritesItsTextOnlyThen)
{
    QEPPresetToggleButton info (&label);
    info.setType (PresetButtonType::tooltips);
    int toggles = 0;
    info.onToggle = [&] { ++toggles; };

    // Setting the state the button already has calls no callback and writes no text.
    info.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (label->getText(), "");
    EXPECT_EQ (toggles, 0) << "an unchanged state sends nothing";

    info.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (label->getText(), "tooltips on");
    EXPECT_EQ (toggles, 1);

    // Without a notification the state changes, but the label keeps the old text and onToggle is
    // not called.
    info.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (label->getText(), "tooltips on");
    EXPECT_EQ (toggles, 1);
}

TEST_F (PresetButtonTest, AToggleWithoutATypeDrawsNothing)
{
    QEPPresetToggleButton toggle (&label);
    toggle.setSize (18, 18);
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto image = paintComponent (toggle);
    // ASSERT stops at the first painted pixel instead of reporting up to 324 (18 by 18) failures.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
