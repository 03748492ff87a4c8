/*
 * Tests PresetWindow, the browser that pairs a category list with a preset list over a
 * PresetManager, through the PresetBrowserTest fixture. Presets are files under root, which the
 * manager scans. The window's lists are read back as row texts, selections and the highlighted
 * preset. Categories come from folders and appear as lowercase rows prefixed with a dash, followed
 * by a blank row. Choosing a category fills the preset list, and clicking a row loads that preset
 * through the processor. Later tests cover rescans, stepping with wraparound, scrolling to the
 * current row, other scripts, updates from other threads and the scrollbar's drawing.
 */
#include "PresetWidgetTestSupport.h"

#include <thread>

namespace
{
// Reads every category row's text as the model reports it, blank last row included.
juce::StringArray rowTexts (PresetWindow& browser)
{
    auto& model = browser.getCategoryModel();
    juce::StringArray texts;

    for (int row = 0; row < model.getNumRows(); ++row)
        texts.add (model.getRowText (row));

    return texts;
}

/** The state bytes of the processor with the current preset naming the file. */
juce::MemoryBlock stateNaming (TestProcessor& processor, PresetManager& manager,
                               const juce::File& file)
{
    // Sets the current preset with the category the manager derives for the file, then captures
    // the processor's state, so restoring those bytes later names that file.
    manager.setCurrentPreset (file, manager.getCategoryForFile (file));
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    return bytes;
}
} // namespace

TEST_F (PresetBrowserTest, LaysOutBothListsInThePanel)
{
    auto& window = makeBrowser();

    // The lists sit side by side under a 10-pixel top margin: 120 plus 190 wide, 249 high.
    EXPECT_EQ (window.getCategoryList().getBounds(), juce::Rectangle<int> (0, 10, 120, 249));
    EXPECT_EQ (window.getPresetList().getBounds(), juce::Rectangle<int> (120, 10, 190, 249));
    EXPECT_EQ (window.getPresetList().getRowHeight(), 18);
    EXPECT_EQ (window.getCategoryList().getName(), "Category Box");
    EXPECT_EQ (window.getPresetList().getName(), "Plugin Box");
}

TEST_F (PresetBrowserTest, ListsCategoriesInTheirOrderWithABlankLastRow)
{
    addPreset ("Zebra/Stripes.molt");
    addPreset ("bass/Deep.molt");
    addPreset ("Factory Presets/Bass/Warm Glue.molt");
    addPreset ("Loose.molt");

    auto& window = makeBrowser();

    // Loose.molt at the root gives the user row, and Zebra comes before bass, so rows are not in
    // the order of their lowercase text.
    EXPECT_EQ (rowTexts (window),
               juce::StringArray ({"- factory presets", "- user", "- zebra", "- bass", ""}));
}

TEST_F (PresetBrowserTest, WithNoPresetLoadedShowsTheFirstCategoryWithoutHighlight)
{
    addPreset ("Factory Presets/Warm Glue.molt");
    addPreset ("Factory Presets/Air.molt");
    addPreset ("Zebra/Stripes.molt");

    makeBrowser();

    // With nothing loaded the first category is shown, sorted by name (Air comes before Warm Glue
    // though it was added later), and nothing is highlighted.
    EXPECT_EQ (selectedCategory(), "Factory Presets");
    EXPECT_EQ (listedPresets(), juce::StringArray ({"Air", "Warm Glue"}));
    EXPECT_EQ (highlightedPreset(), "");
    // The row shows the name in lowercase.
    EXPECT_EQ (rowOf (1).getRowText(), "warm glue");
}

TEST_F (PresetBrowserTest, ClickingARowLoadsItAndHighlightsItsRows)
{
    addPreset ("Factory Presets/Air.molt");
    addPreset ("Zebra/Stripes.molt");
    addPreset ("Zebra/Tail.molt");

    auto& window = makeBrowser();
    // Row 2 is Zebra, with factory presets at 0 and user at 1.
    window.getCategoryList().selectRow (2);
    ASSERT_EQ (listedPresets(), juce::StringArray ({"Stripes", "Tail"}));

    clickRow (1);

    // presetLoads counts the loads that reach the processor.
    EXPECT_EQ (processor.presetLoads, 1);
    EXPECT_EQ (manager->getCurrentPreset().name.toString(), "Tail");
    EXPECT_EQ (selectedCategory(), "Zebra");
    EXPECT_EQ (highlightedPreset(), "Tail");
    EXPECT_TRUE (rowOf (1).selected);
    // Loading from a row leaves the browser open.
    EXPECT_TRUE (window.isVisible());

    // A right click loads just as a left one does.
    clickRow (0, juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (processor.presetLoads, 2);
    EXPECT_EQ (highlightedPreset(), "Stripes");
    writeShot (window, "browser-zebra", 3.0f);
}

TEST_F (PresetBrowserTest, SteppingAcrossCategoriesSelectsAndScrollsToTheNewRow)
{
    addPreset ("Factory Presets/Air.molt");
    // Zero-padded names sort in numeric order, so Z39 is the last row.
    for (int index = 0; index < 40; ++index)
        addPreset ("Zebra/Z" + juce::String (index).paddedLeft ('0', 2) + ".molt");

    auto& window = makeBrowser();
    load ("Factory Presets/Air.molt");
    ASSERT_EQ (selectedCategory(), "Factory Presets");

    // Before the first preset of all comes the last one.
    manager->loadAdjacentPreset (false);

    EXPECT_EQ (selectedCategory(), "Zebra");
    EXPECT_EQ (highlightedPreset(), "Z39");

    auto& list = window.getPresetList();
    // Row 39's top in view coordinates is 39 times the row height minus the scroll offset; the
    // whole row must fit inside the viewport.
    const auto rowTop = 39 * list.getRowHeight() - list.getViewport()->getViewPositionY();
    EXPECT_GE (rowTop, 0);
    EXPECT_LE (rowTop + list.getRowHeight(), list.getViewport()->getViewHeight());

    // Stepping forward from the last preset of all wraps to the first.
    manager->loadAdjacentPreset (true);

    EXPECT_EQ (selectedCategory(), "Factory Presets");
    EXPECT_EQ (highlightedPreset(), "Air");
}

TEST_F (PresetBrowserTest, OpensScrolledToACurrentPresetFarDownTheList)
{
    for (int index = 0; index < 40; ++index)
        addPreset ("Zebra/Z" + juce::String (index).paddedLeft ('0', 2) + ".molt");

    makeManager();
    load ("Zebra/Z30.molt");

    // The editor makes the browser before it gives it a size.
    browser = std::make_unique<PresetWindow> (*manager);
    // The size arrives after the current preset is already set, so the window must scroll when it
    // is laid out and not only when the preset changes.
    browser->setBounds (0, 0, 311, 259);

    auto& list = browser->getPresetList();
    EXPECT_EQ (highlightedPreset(), "Z30");
    EXPECT_GT (list.getViewport()->getViewPositionY(), 0);
}

TEST_F (PresetBrowserTest, AFolderNamedAllListsEveryPresetAndStaysChosen)
{
    addPreset ("All/Middle.molt");
    addPreset ("Zebra/beta.molt");
    addPreset ("Alpha.molt");

    auto& window = makeBrowser();
    // The All folder gets the first row.
    EXPECT_EQ (window.getCategoryModel().getRowText (0), "- all");

    window.getCategoryList().selectRow (0);
    // All lists presets from the root and from every folder, not only its own.
    EXPECT_EQ (listedPresets(), juce::StringArray ({"Alpha", "Middle", "beta"}));

    load ("Zebra/beta.molt");

    // The current preset appears in All's list, so All stays selected instead of switching to
    // Zebra.
    EXPECT_EQ (selectedCategory(), "All");
    EXPECT_EQ (highlightedPreset(), "beta");
}

TEST_F (PresetBrowserTest, ChoosingTheBlankRowEmptiesThePresetList)
{
    addPreset ("Zebra/Stripes.molt");
    auto& window = makeBrowser();
    load ("Zebra/Stripes.molt");

    // The last row is the blank one.
    window.getCategoryList().selectRow (window.getCategoryModel().getNumRows() - 1);

    EXPECT_TRUE (listedPresets().isEmpty());
    EXPECT_EQ (window.getPresetList().getNumSelectedRows(), 0);
}

TEST_F (PresetBrowserTest, ARescanShowsNewFilesAndKeepsTheShownCategoryAndPreset)
{
    addPreset ("Zebra/Middle.molt");
    auto& window = makeBrowser();
    load ("Zebra/Middle.molt");
    ASSERT_EQ (selectedCategory(), "Zebra");

    addPreset ("Zebra/A First.molt");
    addPreset ("Bass/Deep.molt");
    // The rescan reaches the window through posted jobs, so these run before anything is checked.
    manager->rescan();
    runPostedJobs();

    EXPECT_EQ (rowTexts (window), juce::StringArray ({"- user", "- bass", "- zebra", ""}));
    // The shown category and the highlighted preset survive the rescan, and A First joins the list
    // ahead of Middle.
    EXPECT_EQ (selectedCategory(), "Zebra");
    EXPECT_EQ (listedPresets(), juce::StringArray ({"A First", "Middle"}));
    EXPECT_EQ (highlightedPreset(), "Middle");

    // A shown category that vanishes gives way to the current preset's.
    root().getChildFile ("Zebra").deleteRecursively();
    // Row 1 is Bass at this point, so Bass is shown before its folder is removed.
    window.getCategoryList().selectRow (1);
    addPreset ("Bass/Other.molt");
    root().getChildFile ("Bass").deleteRecursively();
    manager->rescan();
    runPostedJobs();

    EXPECT_EQ (rowTexts (window), juce::StringArray ({"- user", ""}));
    EXPECT_EQ (selectedCategory(), "User");
    EXPECT_TRUE (listedPresets().isEmpty());
}

TEST_F (PresetBrowserTest, NamesThatDifferOnlyInCaseStayApart)
{
    addPreset ("Bass/Warm.molt");
    addPreset ("bass/Warm.molt");
    addPreset ("bass/warm.molt");

    auto& window = makeBrowser();
    // Bass and bass both read as "- bass" but stay two separate rows.
    EXPECT_EQ (rowTexts (window), juce::StringArray ({"- user", "- bass", "- bass", ""}));

    load ("bass/warm.molt");

    // Row 2 is the lowercase bass folder, which holds both Warm and warm.
    EXPECT_EQ (window.getCategoryList().getSelectedRow(), 2);
    EXPECT_EQ (listedPresets(), juce::StringArray ({"Warm", "warm"}));
    EXPECT_EQ (highlightedPreset(), "warm");

    clickRow (0);

    // Row 0 is bass/Warm, not Bass/Warm, even though both show the same text.
    EXPECT_EQ (manager->getCurrentPreset().file, root().getChildFile ("bass/Warm.molt"));
    EXPECT_EQ (window.getCategoryList().getSelectedRow(), 2);
    EXPECT_EQ (highlightedPreset(), "Warm");
}

TEST_F (PresetBrowserTest, ShowsAndLoadsNamesInAnyScript)
{
    addPreset (juce::CharPointer_UTF8 ("\xc3\x9c"
                                       "ber/\xc3\x84pfel \xce\x96\xce\xb5\xcf\x8d\xcf\x82 "
                                       "\xd0\x96\xd1\x83\xd0\xba.molt"));
    addPreset ("Long/" + juce::String::repeatedString ("Very Long Name ", 15).trimEnd() + ".molt");

    auto& window = makeBrowser();
    // Row 0 is user and row 1 is the Long folder, so the non-ASCII folder is row 2.
    EXPECT_EQ (window.getCategoryModel().getRowText (2),
               juce::String (juce::CharPointer_UTF8 ("- \xc3\xbc"
                                                     "ber")));

    window.getCategoryList().selectRow (2);
    EXPECT_EQ (rowOf (0).getRowText(), juce::String (juce::CharPointer_UTF8 (
                                           "\xc3\xa4pfel \xce\xb6\xce\xb5\xcf\x8d\xcf\x82 "
                                           "\xd0\xb6\xd1\x83\xd0\xba")));
    clickRow (0);
    EXPECT_EQ (processor.presetLoads, 1);
    EXPECT_EQ (highlightedPreset(), listedPresets()[0]);
    writeShot (window, "browser-unicode", 3.0f);

    window.getCategoryList().selectRow (1);
    // The row's text keeps the whole long name, in lowercase.
    EXPECT_EQ (rowOf (0).getRowText(),
               juce::String::repeatedString ("very long name ", 15).trimEnd());
    clickRow (0);
    EXPECT_EQ (highlightedPreset(), listedPresets()[0]);
    writeShot (window, "browser-long-name", 3.0f);
}

TEST_F (PresetBrowserTest, DrawsNamesInAnyScriptAndOtherNamesAsTheDefaultFontAlone)
{
    const auto utf8 = [] (const char* text)
    { return juce::String (juce::CharPointer_UTF8 (text)); };
    for (const auto* name : {"Warm Glue", "Cafe\xcc\x81", "\xe4\xb8\xad\xe5\x9b\xbd",
                             "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x8e\xb8 \xed\x95\x9c"})
        addPreset (utf8 ("\xed\x95\x9c\xea\xb5\xad/") + utf8 (name) + ".molt");

    auto& window = makeBrowser();
    // Row 1 is the folder holding all five presets; row 0 is user.
    window.getCategoryList().selectRow (1);
    ASSERT_EQ (listedPresets().size(), 5);

    // A text as the framework's default font draws it by itself, where the browser draws
    // the row's text.
    const auto defaultFontShowing = [] (const juce::String& text, juce::Rectangle<int> size,
                                        juce::Rectangle<int> area, float minimumScale)
    {
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        g.setFont (juce::Font().withPointHeight (10.0f));
        g.setColour (juce::Colour (0xffc7c7c7));
        g.drawFittedText (text, area, juce::Justification::centredLeft, 1, minimumScale);
        return image;
    };
    const auto presetRow = [this] (int row) { return paintComponent (rowOf (row)); };
    const auto presetRowAsDefaultFont = [&] (int row)
    {
        const auto size = rowOf (row).getLocalBounds();
        // Preset rows draw their text into a 200-wide area starting at x 10.
        return defaultFontShowing (rowOf (row).getRowText(), size, {10, 0, 200, size.getHeight()},
                                   0.0f);
    };
    const auto categoryRow = [&window] (int row)
    {
        juce::Image image (juce::Image::ARGB, window.getCategoryList().getWidth(), 18, true);
        juce::Graphics g (image);
        // Paints a category row straight through the model, 18 pixels high and unselected.
        window.getCategoryModel().paintListBoxItem (row, g, image.getWidth(), 18, false);
        return image;
    };
    const auto categoryRowAsDefaultFont = [&] (int row)
    {
        const juce::Rectangle<int> size (window.getCategoryList().getWidth(), 18);
        // Category text starts 5 pixels in and is never squeezed, since the minimum scale is 1.
        return defaultFontShowing (window.getCategoryModel().getRowText (row), size,
                                   size.withTrimmedLeft (5), 1.0f);
    };

    // Row 0 (user) draws exactly as the default font alone; row 1, the non-ASCII folder, must not.
    EXPECT_TRUE (samePixels (categoryRow (0), categoryRowAsDefaultFont (0)));
    EXPECT_FALSE (samePixels (categoryRow (1), categoryRowAsDefaultFont (1)));
    EXPECT_EQ (rowOf (0).getRowText(), utf8 ("cafe\xcc\x81"));
    // Preset row 0 must draw exactly as the default font draws the second byte string, its
    // expected form on screen.
    EXPECT_TRUE (samePixels (presetRow (0),
                             defaultFontShowing (utf8 ("caf\xc3\xa9"), rowOf (0).getLocalBounds(),
                                                 {10, 0, 200, 18}, 0.0f)));
    EXPECT_TRUE (samePixels (presetRow (1), presetRowAsDefaultFont (1))) << listedPresets()[1];

    // Rows 2 to 4 must each differ from the default font's drawing and from one another.
    for (int row = 2; row < 5; ++row)
    {
        EXPECT_FALSE (samePixels (presetRow (row), presetRowAsDefaultFont (row)))
            << listedPresets()[row];
        for (int other = row + 1; other < 5; ++other)
            EXPECT_FALSE (samePixels (presetRow (row), presetRow (other))) << row << other;
    }
    writeShot (window, "browser-scripts", 3.0f);
}

TEST_F (PresetBrowserTest, FollowsAStateRestoredOnAnotherThreadOnTheMessageThread)
{
    addPreset ("Zebra/Stripes.molt");
    addPreset ("Zebra/Tail.molt");
    makeBrowser();
    const auto restored =
        stateNaming (processor, *manager, root().getChildFile ("Zebra/Tail.molt"));
    load ("Zebra/Stripes.molt");
    ASSERT_EQ (highlightedPreset(), "Stripes");

    std::thread host (
        [&] { processor.setStateInformation (restored.getData(), (int) restored.getSize()); });
    host.join();

    // The manager changes on the host thread at once; only the window waits for the message
    // thread.
    EXPECT_EQ (manager->getCurrentPreset().name.toString(), "Tail");
    EXPECT_EQ (highlightedPreset(), "Stripes") << "the lists change on the message thread only";

    runPostedJobs();
    EXPECT_EQ (highlightedPreset(), "Tail");
}

TEST_F (PresetBrowserTest, ABrowserGoneBeforeTheMessageThreadGetsThereIsLeftAlone)
{
    addPreset ("Zebra/Stripes.molt");
    makeBrowser();
    const auto restored =
        stateNaming (processor, *manager, root().getChildFile ("Zebra/Stripes.molt"));

    std::thread host (
        [&] { processor.setStateInformation (restored.getData(), (int) restored.getSize()); });
    host.join();
    // The browser is destroyed while its update is still posted.
    browser.reset();

    runPostedJobs();
    // Reaching this line without a crash is the pass.
    SUCCEED();
}

TEST (PresetBrowserScrollbar, ThumbIsARoundedBarThatLightensUnderTheMouse)
{
    PresetWindow::ScrollbarLnf lnf;
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffc4c4c4));

    // Each pair is whether the mouse is over the thumb and the colour expected in the thumb's
    // middle.
    for (const auto& [mouseOver, expected] :
         {std::pair (false, 0xffc4c4c4u), std::pair (true, 0xffcfcfcfu)})
    {
        juce::Image image (juce::Image::ARGB, 12, 100, true);
        {
            // Scoped so the Graphics is finished with the image before its pixels are read.
            juce::Graphics g (image);
            // A vertical track 12 by 100, with the thumb spanning 20 to 60.
            lnf.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, mouseOver, false);
        }

        EXPECT_EQ (image.getPixelAt (6, 40).getARGB(), expected) << mouseOver;
        EXPECT_EQ (image.getPixelAt (1, 40).getAlpha(), 0) << "inset from the track's edge";
        EXPECT_EQ (image.getPixelAt (6, 21).getAlpha(), 0) << "inset from the thumb's start";
        EXPECT_EQ (image.getPixelAt (6, 80).getAlpha(), 0) << "nothing drawn beyond the thumb";
    }
}
