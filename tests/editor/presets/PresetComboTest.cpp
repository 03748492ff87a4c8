/*
 * Tests PresetCombo, the bar that shows the current preset's name in lowercase. It steps to the
 * previous or next preset from two small zones near its left end and toggles the preset browser on
 * any other click. The fixture builds on PresetBrowserTest's manager, browser and processor, adds
 * the bar and clicks it through mouseDown. Further tests check the default-preset label, long-name
 * truncation and drawing in other scripts. One test checks that a state restored on another thread
 * reaches the bar only through posted jobs.
 */
#include "presets/PresetCombo.h"
#include "content/EmbeddedFonts.h"
#include "PresetWidgetTestSupport.h"

#include <thread>

namespace
{
class PresetComboTest : public PresetBrowserTest
{
protected:
    void TearDown() override
    {
        // The bar refers to the base fixture's manager and browser, so it must be destroyed before
        // they are.
        combo.reset();
        PresetBrowserTest::TearDown();
    }

    /** Three presets with B current, the browser hidden, the bar at the editor's size. */
    PresetCombo& makeBar (bool laidOut = true)
    {
        addPreset ("A.molt");
        addPreset ("B.molt");
        addPreset ("C.molt");
        // The browser starts hidden, so each toggle is checked from a known state.
        makeBrowser().setVisible (false);
        combo = std::make_unique<PresetCombo> (*manager, *browser);

        if (laidOut)
            combo->setBounds (105, 56, 310, 17);

        load ("B.molt");
        return *combo;
    }

    void click (juce::Point<float> position,
                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        combo->mouseDown (mouseEventAt (*combo, position, modifiers));
    }

    std::unique_ptr<PresetCombo> combo;
};
} // namespace

TEST_F (PresetComboTest, LaysOutTwoSmallZonesNearTheLeftEnd)
{
    auto& bar = makeBar();

    // Bounds of 310x17 put the 6x6 previous zone at x 16 and the next zone 20 pixels to its right.
    EXPECT_EQ (bar.getPrevArea(), juce::Rectangle<int> (16, 5, 6, 6));
    EXPECT_EQ (bar.getNextArea(), juce::Rectangle<int> (36, 5, 6, 6));
}

TEST_F (PresetComboTest, ZonesStepAndEverywhereElseTogglesTheBrowser)
{
    struct Case
    {
        juce::Point<float> position;
        const char* presetAfter;
        bool browserOpenAfter;
    };

    // Clicks hit up to 3 pixels around each zone. Previous spans x 13 to just under 25 and y 2 to
    // just under 14 (16-3 to 22+3, 5-3 to 11+3), so 24.9 steps but 25.0, 12.9 and y 14 toggle.
    // Next spans x 33 to just under 45.
    const Case cases[] = {
        {{13.0f, 2.0f}, "A", false}, {{24.9f, 13.9f}, "A", false}, {{25.0f, 8.0f}, "B", true},
        {{12.9f, 8.0f}, "B", true},  {{40.0f, 8.0f}, "C", false},  {{33.0f, 2.0f}, "C", false},
        {{45.0f, 8.0f}, "B", true},  {{200.0f, 8.0f}, "B", true},  {{19.0f, 14.0f}, "B", true},
    };

    auto& bar = makeBar();

    // Left and right buttons must behave the same.
    for (const auto modifiers :
         {juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier})
    {
        for (const auto& c : cases)
        {
            // Back to B with the browser hidden, so every case starts alike.
            load ("B.molt");
            browser->setVisible (false);

            click (c.position, modifiers);

            const auto where = c.position.toString() + " " + juce::String (modifiers);
            EXPECT_EQ (manager->getCurrentPreset().name.toString(), c.presetAfter) << where;
            EXPECT_EQ (browser->isVisible(), c.browserOpenAfter) << where;
        }
    }

    browser->setVisible (false);
    // Two clicks outside the zones open and then close the browser, leaving the preset and its
    // lowercase name alone.
    click ({200.0f, 8.0f});
    click ({200.0f, 8.0f});
    EXPECT_FALSE (browser->isVisible());
    EXPECT_EQ (bar.getShownText(), "b");
}

TEST_F (PresetComboTest, BeforeTheFirstLayoutEveryClickTogglesTheBrowser)
{
    makeBar (false);

    // 16,5 would be the previous zone's corner once laid out; here it only toggles.
    click ({16.0f, 5.0f});
    EXPECT_TRUE (browser->isVisible());
    click ({40.0f, 8.0f});
    EXPECT_FALSE (browser->isVisible());
    EXPECT_EQ (manager->getCurrentPreset().name.toString(), "B");
}

TEST_F (PresetComboTest, ShowsTheDefaultPresetUntilTheCurrentPresetChanges)
{
    addPreset ("Warm GLUE.molt");
    makeBrowser();
    combo = std::make_unique<PresetCombo> (*manager, *browser);
    combo->setBounds (105, 56, 310, 17);

    EXPECT_EQ (combo->getShownText(), "default preset");

    load ("Warm GLUE.molt");
    EXPECT_EQ (combo->getShownText(), "warm glue");
    writeShot (*combo, "combo-name", 3.0f);

    // showDefaultPreset changes only the label; the manager keeps its current preset.
    combo->showDefaultPreset();
    EXPECT_EQ (combo->getShownText(), "default preset");
    EXPECT_EQ (manager->getCurrentPreset().name.toString(), "Warm GLUE");

    // Loading the same preset again must still bring its name back.
    load ("Warm GLUE.molt");
    EXPECT_EQ (combo->getShownText(), "warm glue");
}

TEST_F (PresetComboTest, ALongNameIsCutWithAnEllipsisNotSqueezed)
{
    addPreset (juce::String::repeatedString ("Very Long Name ", 6) + ".molt");
    makeBrowser();
    combo = std::make_unique<PresetCombo> (*manager, *browser);
    combo->setBounds (105, 56, 310, 17);
    // Steps to the only preset, which makes the long name current.
    manager->loadAdjacentPreset (true);

    const auto image = paintComponent (*combo);
    // Both bounds start outside the image so that any visible pixel moves them.
    int leftmost = image.getWidth();
    int rightmost = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                leftmost = juce::jmin (leftmost, x);
                rightmost = juce::jmax (rightmost, x);
            }

    // The text fills the bar instead of being squeezed into the middle of it.
    EXPECT_LT (leftmost, 10);
    EXPECT_GT (rightmost, 300);
    writeShot (*combo, "combo-long-name", 3.0f);
}

TEST_F (PresetComboTest, DrawsNamesInAnyScriptAndOtherNamesAsTheTextFontAlone)
{
    makeBrowser();
    combo = std::make_unique<PresetCombo> (*manager, *browser);
    combo->setBounds (105, 56, 310, 17);

    // Hands the change straight to the bar, bypassing the manager, with a record under root in
    // category User, then paints the bar.
    const auto barShowing = [this] (const char* name)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (name));
        combo->currentPresetChanged (PresetRecord (root().getChildFile (text + ".molt"), "User"));
        return paintComponent (*combo);
    };
    // The name as the embedded text font draws it by itself.
    const auto textFontShowing = [] (const char* name)
    {
        // These settings must match the bar's own drawing for the equality checks to pass; minimum
        // scale 1 means no horizontal squeezing.
        juce::Image image (juce::Image::ARGB, 310, 17, true);
        juce::Graphics g (image);
        g.setFont (juce::Font (EmbeddedFonts::createTextTypeface()).withPointHeight (11.0f));
        g.setColour (juce::Colour (0xffc8c8c8));
        g.drawFittedText (juce::CharPointer_UTF8 (name), 0, 0, 310, 17,
                          juce::Justification::centred, 1, 1.0f);
        return image;
    };

    // Each pair gives the name handed to the bar and the text it is expected to show.
    EXPECT_TRUE (samePixels (barShowing ("Warm GLUE 2"), textFontShowing ("warm glue 2")));
    EXPECT_TRUE (samePixels (barShowing ("\xc3\x84pfel \xce\x96\xce\xb5\xcf\x8d\xcf\x82"),
                             textFontShowing ("\xc3\xa4pfel \xce\xb6\xce\xb5\xcf\x8d\xcf\x82")));
    EXPECT_TRUE (samePixels (barShowing ("Cafe\xcc\x81"), textFontShowing ("caf\xc3\xa9")));

    // Chinese, Japanese, Korean and emoji names look like themselves, not like the text
    // font's empty boxes, which look the same for every name.
    const char* names[] = {"\xe4\xb8\xad\xe5\x9b\xbd", "\xe6\x97\xa5\xe6\x9c\xac",
                           "\xed\x95\x9c\xea\xb5\xad", "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb9"};
    std::vector<juce::Image> shown;
    for (const auto* name : names)
    {
        shown.push_back (barShowing (name));
        EXPECT_FALSE (samePixels (shown.back(), textFontShowing (name))) << name;
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE (samePixels (shown[i], shown[j])) << names[i] << " " << names[j];

    // A mixed-script name for the screenshot only; nothing is asserted about it.
    barShowing ("\xe4\xb8\xad\xe5\x9b\xbd \xe6\x97\xa5\xe6\x9c\xac \xed\x95\x9c\xea\xb5\xad "
                "\xf0\x9f\x8e\xb8 E\xcc\x81t\xc3\xa9");
    writeShot (*combo, "combo-scripts", 3.0f);
}

TEST_F (PresetComboTest, FollowsAStateRestoredOnAnotherThreadOnTheMessageThread)
{
    makeBar();
    juce::MemoryBlock restored;
    manager->setCurrentPreset (root().getChildFile ("C.molt"), "User");
    // State is captured with C current and then B is loaded, so restoring that state must bring C
    // back.
    processor.getStateInformation (restored);
    load ("B.molt");

    std::thread host (
        [&] { processor.setStateInformation (restored.getData(), (int) restored.getSize()); });
    host.join();
    EXPECT_EQ (combo->getShownText(), "b") << "the bar changes on the message thread only";

    runPostedJobs();
    EXPECT_EQ (combo->getShownText(), "c");

    // A second restore posts another update. The bar and browser are then destroyed before it
    // runs, so the posted job must not reach them.
    std::thread again (
        [&] { processor.setStateInformation (restored.getData(), (int) restored.getSize()); });
    again.join();
    combo.reset();
    browser.reset();
    runPostedJobs();
}
