/*
 * Tests the panel slider's painting and its hover help text, then the oversample dropdown's link
 * to a choice parameter, its closed-box and popup drawing, and its right-press handling. Each
 * painting test draws a component into an off-screen ARGB image with paintOf. It then judges
 * pixels against loose colour bands with isPanelYellow and isWhite, or tallies them with
 * countPixels. Mouse handlers are called directly with synthetic events from mouseEventOn, so no
 * window or real mouse is involved. The help label lives in an OwnedHelpLabel, and each control
 * receives the address of its unique_ptr.
 */
#include "controls/OversampleDropdown.h"
#include "controls/PanelSlider.h"
#include "StubProcessor.h"

#include <gtest/gtest.h>

namespace
{
// A loose band rather than an exact colour, so blended and anti-aliased pixels still pass: bright
// red and green, blue held under 190, alpha above 100.
bool isPanelYellow (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 190;
}

// Every channel above 240 and mostly opaque, so the centre of a soft-edged dot still matches.
bool isWhite (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240;
}

// The image starts fully transparent, so any pixel the component leaves unpainted reads back with
// alpha 0, which the tests use to show nothing was drawn there.
juce::Image paintOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Visits every pixel row by row; an empty image gives 0.
int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// The event sits at (5, 5) in the component's own coordinates, with the component as both event
// and origin component and a click count of 1; the modifiers let a caller mark a right press.
juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                             modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {5.0f, 5.0f},
                             now, 1, false);
}

// The label is held through a unique_ptr because the controls take the address of the pointer, not
// the label; text() reads whatever that label shows at the time.
struct OwnedHelpLabel
{
    std::unique_ptr<juce::Label> label = std::make_unique<juce::Label>();
    juce::String text() const { return label->getText(); }
};
} // namespace

TEST (PanelSlider, DrawsAYellowLineUpToAWhiteDotAndNothingElse)
{
    // A null help-label pointer and empty help text are enough for a slider that only paints.
    PanelSlider slider (nullptr, {});
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 99, 10);

    const auto image = paintOf (slider);

    // With width 99 and value 0.5 the dot lands near x 49, so x 20 lies on the yellow line before
    // it and x 75 past it stays empty; the line runs along row 4, leaving row 0 untouched.
    EXPECT_TRUE (isPanelYellow (image.getPixelAt (20, 4)));
    EXPECT_TRUE (isWhite (image.getPixelAt (49, 4)));
    EXPECT_EQ (image.getPixelAt (75, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 0).getAlpha(), 0);
}

TEST (PanelSlider, AVerticalLineRisesFromTheBottomCentre)
{
    PanelSlider slider (nullptr, {});
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 10, 99);

    const auto image = paintOf (slider);

    // The vertical mirror of the horizontal case: the line grows up from the bottom, so y 80 lies
    // below the dot at y 49, and y 20 above it stays transparent.
    EXPECT_TRUE (isPanelYellow (image.getPixelAt (4, 80)));
    EXPECT_TRUE (isWhite (image.getPixelAt (4, 49)));
    EXPECT_EQ (image.getPixelAt (4, 20).getAlpha(), 0);
}

TEST (PanelSlider, ATwoValueSliderPutsTheDotAtItsMaximum)
{
    PanelSlider slider (nullptr, {});
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setMinAndMaxValues (0.2, 0.7);
    slider.setBounds (0, 0, 99, 10);

    const auto image = paintOf (slider);
    // Positions come from the slider's own value-to-pixel mapping, so the track margins need not
    // be hard-coded; the casts truncate to whole pixels.
    const int minX = static_cast<int> (slider.getPositionOfValue (0.2));
    const int maxX = static_cast<int> (slider.getPositionOfValue (0.7));

    // The dot sits on the maximum, yellow begins one pixel right of the minimum, and six pixels
    // left of the minimum nothing is painted.
    EXPECT_TRUE (isWhite (image.getPixelAt (maxX, 4)));
    EXPECT_TRUE (isPanelYellow (image.getPixelAt (minX + 1, 4)));
    EXPECT_EQ (image.getPixelAt (minX - 6, 4).getAlpha(), 0);
}

TEST (PanelSlider, WritesItsHelpTextWhileHovered)
{
    OwnedHelpLabel help;
    PanelSlider slider (&help.label, "sets the global output volume");
    slider.setBounds (0, 0, 99, 10);

    // The help text appears on enter and goes back to an empty string on exit.
    slider.mouseEnter (mouseEventOn (slider));
    EXPECT_EQ (help.text(), "sets the global output volume");

    slider.mouseExit (mouseEventOn (slider));
    EXPECT_EQ (help.text(), "");
}

class OversampleDropdownTest : public ::testing::Test
{
protected:
    // One three-choice parameter with default index 0; normalised values 0, 0.5 and 1 select 1x,
    // 2x and 4x.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID ("oversampleId", 1), "oversampling",
            juce::StringArray{"1x", "2x", "4x"}, 0));
        return l;
    }

    StubProcessor host;
    // Declared after host because members are built in declaration order, and the state needs the
    // processor to exist already.
    juce::AudioProcessorValueTreeState state{host, nullptr, "STATE", layout()};
    OwnedHelpLabel help;
};

TEST_F (OversampleDropdownTest, FollowsItsParameterBothWays)
{
    OversampleDropdown box (state, "oversampleId", &help.label, "oversampling");
    // An id offset of 1 gives the items ids 1, 2 and 3, so id = choice index + 1.
    box.addItemList ({"1x", "2x", "4x"}, 1);

    // A normalised 1.0 is the last choice, index 2, which must select id 3.
    state.getParameter ("oversampleId")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (box.getSelectedId(), 3);

    // In the other direction, id 2 is index 1, and the raw value of a choice parameter is its
    // index, so 1.0.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (state.getRawParameterValue ("oversampleId")->load(), 1.0f);
}

TEST_F (OversampleDropdownTest, WithoutItsParameterItIsAPlainBox)
{
    // An id that names no parameter leaves the box unbound, so selecting id 3 leaves the real
    // parameter at its default index 0.
    OversampleDropdown box (state, "noSuchId", &help.label, "oversampling");
    box.addItemList ({"1x", "2x", "4x"}, 1);

    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (state.getRawParameterValue ("oversampleId")->load(), 0.0f);
}

TEST_F (OversampleDropdownTest, TheClosedBoxShowsTheFactorOnlyForAKnownItem)
{
    OversampleDropdown box (state, "noSuchId", &help.label, "oversampling");
    box.addItemList ({"1x", "2x", "4x"}, 1);
    box.setItemFont (juce::Font (20.0f));
    box.setBounds (0, 0, 42, 38);
    // With the standard text colour made transparent, any yellow counted below has to come from
    // other drawing the box does itself.
    box.setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);

    // Id 0 selects nothing: no yellow is expected, though something is still drawn with some
    // alpha.
    box.setSelectedId (0, juce::dontSendNotification);
    auto image = paintOf (box);
    EXPECT_EQ (countPixels (image, isPanelYellow), 0);
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);

    // Id 2 is a known item, so more than 10 yellow pixels are expected.
    box.setSelectedId (2, juce::dontSendNotification);
    image = paintOf (box);
    EXPECT_GT (countPixels (image, isPanelYellow), 10);

    // Once the items are reset to a single text, the box must draw no yellow for id 2.
    box.setItemTexts ({"1x"});
    image = paintOf (box);
    EXPECT_EQ (countPixels (image, isPanelYellow), 0);
}

TEST_F (OversampleDropdownTest, APopupItemAsksForAHundredPixelsAndTheBoxsWidthAtLeast)
{
    OversampleDropdown box (state, "oversampleId", &help.label, "oversampling");
    box.addItemList ({"1x", "2x", "4x"}, 1);
    box.setBounds (8, 56, 21, 19);
    box.setSelectedId (2, juce::dontSendNotification);
    auto& lnf = box.getDropdownLookAndFeel();

    int width = 0, height = 0;
    // The ideal item size does not depend on the text: width 100, and the standard height passed
    // in, 17.
    lnf.getIdealPopupMenuItemSize ("2x", false, 17, width, height);
    EXPECT_EQ (width, 100);
    EXPECT_EQ (height, 17);

    juce::Label label;
    label.setSize (7, 16);
    // The popup options follow the box and label: minimum width is the box's 21, item height is
    // the label's 16, one column, and the selected id 2 is kept in view.
    const auto options = lnf.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 21);
    EXPECT_EQ (options.getStandardItemHeight(), 16);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 2);
}

TEST_F (OversampleDropdownTest, PopupItemsAreGreyHighlightedWhiteOrTickedYellow)
{
    OversampleDropdown box (state, "oversampleId", &help.label, "oversampling");
    box.setItemFont (juce::Font (24.0f));
    auto& lnf = box.getDropdownLookAndFeel();

    // Draws a single 300 by 30 item with the text 2x, in the given highlight and tick states, onto
    // a transparent image.
    const auto itemImage = [&lnf] (bool highlighted, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 300, 30, true);
        juce::Graphics g (image);
        lnf.drawPopupMenuItem (g, {0, 0, 300, 30}, false, true, highlighted, ticked, false, "2x",
                               {}, nullptr, nullptr);
        return image;
    };
    // Passes when more than 10 opaque pixels lie within 3 per channel of the colour, so edge
    // pixels may drift but glyph cores must match.
    const auto hasText = [] (const juce::Image& image, juce::Colour colour)
    {
        // Glyph pixels, unpremultiplied: the colour itself, at any coverage worth counting.
        return countPixels (image,
                            [colour] (juce::Colour c)
                            {
                                return c.getAlpha() > 128 &&
                                       std::abs (c.getRed() - colour.getRed()) < 4 &&
                                       std::abs (c.getGreen() - colour.getGreen()) < 4 &&
                                       std::abs (c.getBlue() - colour.getBlue()) < 4;
                            }) > 10;
    };

    // Plain, highlighted and ticked items each have their own text colour, and a tick overrides a
    // highlight.
    EXPECT_TRUE (hasText (itemImage (false, false), juce::Colour (0xff606060)));
    EXPECT_TRUE (hasText (itemImage (true, false), juce::Colour (0xffc7c7c7)));
    EXPECT_TRUE (hasText (itemImage (false, true), juce::Colour (0xfffdfb97)));
    EXPECT_TRUE (hasText (itemImage (true, true), juce::Colour (0xfffdfb97)));
    // The highlight wash is white at alpha 0x1a.
    EXPECT_EQ (itemImage (true, false).getPixelAt (1, 1), juce::Colour (0x1affffff));
}

TEST_F (OversampleDropdownTest, ARightPressOpensNothingAndClearsTheHelpText)
{
    OversampleDropdown box (state, "oversampleId", &help.label, "oversampling");
    box.addItemList ({"1x", "2x", "4x"}, 1);
    box.setBounds (0, 0, 21, 19);

    box.mouseEnter (mouseEventOn (box));
    EXPECT_EQ (help.text(), "oversampling");

    // A right press flagged as a popup-menu click must not open the list, and it clears the help
    // text written on enter.
    box.mouseDown (mouseEventOn (box, juce::ModifierKeys::rightButtonModifier |
                                          juce::ModifierKeys::popupMenuClickModifier));
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_EQ (help.text(), "");
}
