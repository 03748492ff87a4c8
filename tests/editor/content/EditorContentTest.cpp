/*
 * Checks the editor content against its expected state: child bounds with the tweak panel closed
 * and open, the z-order of its children, clicks, the tooltip toggle, the parameter-bound controls,
 * reset and save-as-default, and its painted background. Every test calls openEditor() before
 * content(), so the content exists before any check. State is read and written through state(),
 * and parameters are written through setValue. Layout is compared through one shared table, so a
 * moved control is named in the failure output.
 */
#include "EditorFixture.h"

namespace
{
using R = juce::Rectangle<int>;

// One expected placement per child: its name for failure output, the component, and its bounds in
// the content with the tweak panel closed and open.
struct Placement
{
    const char* name;
    juce::Component* component;
    R closed, open;
};

// Only the lower rows differ between closed and open. The pad and its layers lose 75 px of height
// (370 to 295). The dry label moves up by the same 75 (522 to 447), the bottom help moves up 73
// (538 to 465), and the min and max labels move up 38 (318 to 280), which keeps them about halfway
// down the shorter pad.
std::vector<Placement> placements (TemplateEditorComponent& c)
{
    return {
        {"main help", c.mainHelpLabel.get(), {60, 100, 400, 30}, {60, 100, 400, 30}},
        {"calibrate help", c.calibrateHelpLabel.get(), {60, 100, 400, 30}, {60, 100, 400, 30}},
        {"left help", c.leftHelpLabel.get(), {34, 100, 452, 30}, {34, 100, 452, 30}},
        {"right help", c.rightHelpLabel.get(), {34, 100, 452, 30}, {34, 100, 452, 30}},
        {"bottom help", c.bottomHelpLabel.get(), {34, 538, 452, 30}, {34, 465, 452, 30}},
        {"preset combo", &c.presetCombo, {105, 56, 310, 17}, {105, 56, 310, 17}},
        {"preset window", &c.presetWindow, {104, 76, 311, 259}, {104, 76, 311, 259}},
        {"prev", &c.prevButton, {380, 57, 16, 16}, {380, 57, 16, 16}},
        {"next", &c.nextButton, {395, 57, 16, 16}, {395, 57, 16, 16}},
        {"load", &c.loadButton, {85, 57, 16, 16}, {85, 57, 16, 16}},
        {"save", &c.saveButton, {420, 57, 16, 16}, {420, 57, 16, 16}},
        {"reset", &c.resetButton, {496, 56, 18, 18}, {496, 56, 18, 18}},
        {"save default", &c.saveDefaultButton, {478, 56, 18, 18}, {478, 56, 18, 18}},
        {"info", &c.infoButton, {458, 56, 18, 18}, {458, 56, 18, 18}},
        {"solo", &c.soloButton, {31, 56, 18, 18}, {31, 56, 18, 18}},
        {"oversampling", &c.oversampleDropdown, {8, 56, 21, 19}, {8, 56, 21, 19}},
        {"calibrate", &c.calibrateButton, {217, 603, 86, 28}, {217, 603, 86, 28}},
        {"panel", &c.advancedPanel, {25, 494, 470, 75}, {25, 494, 470, 75}},
        {"pad", &c.xyPad, {75, 149, 370, 370}, {75, 149, 370, 295}},
        {"pad background", &c.padBackground, {75, 149, 370, 370}, {75, 149, 370, 295}},
        {"gr graph", &c.grGraph, {75, 149, 370, 370}, {75, 149, 370, 295}},
        {"gradient graph", &c.gradientGraph, {75, 149, 370, 370}, {75, 149, 370, 295}},
        {"min", c.axisLabels[0], {30, 318, 45, 30}, {30, 280, 45, 30}},
        {"max", c.axisLabels[1], {448, 318, 45, 30}, {448, 280, 45, 30}},
        {"dry", c.axisLabels[2], {230, 522, 60, 20}, {230, 447, 60, 20}},
        {"wet", c.axisLabels[3], {230, 124, 60, 20}, {230, 124, 60, 20}},
        {"bypass screen", &c.bypassScreen, {0, 0, 520, 644}, {0, 0, 520, 644}},
        {"bypass button", &c.openBypass, {40, 3, 84, 54}, {40, 3, 84, 54}},
        {"output", &c.outputSlider, {331, 611, 99, 10}, {331, 611, 99, 10}},
        {"autogain", &c.autogainSlider, {88, 611, 98, 10}, {88, 611, 98, 10}},
        {"output value", c.outputValueLabel.get(), {431, 608, 60, 15}, {431, 608, 60, 15}},
        {"autogain value", c.autogainValueLabel.get(), {29, 608, 60, 15}, {29, 608, 60, 15}},
    };
}

// Builds the table afresh on each call, so the pointers read from the content are current. Each
// mismatch is tagged with the control's name.
void expectLayout (TemplateEditorComponent& c, bool open)
{
    for (const auto& p : placements (c))
        EXPECT_EQ (p.component->getBounds(), open ? p.open : p.closed) << p.name;
}
} // namespace

// Starts closed, then drives the calibrate handler directly instead of a real click. The handler
// must set the stored property, show the panel and start the button's timer together.
TEST_F (EditorFixture, ContentLaysOutForTheClosedAndTheOpenTweakPanel)
{
    openEditor();
    auto& c = content();

    expectLayout (c, false);
    EXPECT_FALSE (c.advancedPanel.isVisible());

    c.onCalibrateClicked();
    EXPECT_TRUE (static_cast<bool> (state().getProperty (advancedPanelPropertyId)));
    EXPECT_TRUE (c.advancedPanel.isVisible());
    EXPECT_TRUE (c.calibrateButton.isTimerRunning());
    expectLayout (c, true);
    // Worked check: the pad ends at 149 + 295 = 444 and the panel at 494 + 75 = 569. This leaves
    // the 50 px gap from 444 to 494 for the dry label at 447 to 467.
    EXPECT_EQ (c.xyPad.getBottom(), 444);
    EXPECT_EQ (c.advancedPanel.getBottom(), 569);
}

TEST_F (EditorFixture, AnEditorOpenedWithThePanelOpenShowsIt)
{
    // The property is set before the editor exists, so the content must read it while it is being
    // built and lay out open from the start.
    state().setProperty (advancedPanelPropertyId, true, nullptr);
    openEditor();
    auto& c = content();

    EXPECT_TRUE (c.advancedPanel.isVisible());
    EXPECT_EQ (c.calibrateButton.frame, 13);
    EXPECT_EQ (c.calibrateButton.direction, -1);
    expectLayout (c, true);
}

TEST_F (EditorFixture, ACalibrateClickDuringItsAnimationOnlyLaysOutAgain)
{
    openEditor();
    auto& c = content();
    // The animating flag is set by hand, which puts the button in the middle of an animation
    // without running one.
    c.calibrateButton.animating = true;

    // Another part of the system opened the panel behind the editor's back.
    state().setProperty (advancedPanelPropertyId, true, nullptr);
    // While animating, the click only lays out again from the stored property, which is now open.
    // The panel stays hidden and no timer starts.
    c.onCalibrateClicked();

    EXPECT_FALSE (c.advancedPanel.isVisible());
    EXPECT_FALSE (c.calibrateButton.isTimerRunning());
    expectLayout (c, true);

    // Once the flag is cleared, the same call shows the panel and leaves the property set.
    c.calibrateButton.animating = false;
    c.onCalibrateClicked();
    EXPECT_TRUE (c.advancedPanel.isVisible());
    EXPECT_TRUE (static_cast<bool> (state().getProperty (advancedPanelPropertyId)));
}

TEST_F (EditorFixture, ChildrenAreStackedInTheirZOrder)
{
    openEditor();
    auto& c = content();

    // Index 0 is the back-most child. The bypass screen is last, so when it is shown it covers
    // everything, and the preset window sits above the pad and the panel.
    const std::vector<juce::Component*> bottomToTop = {c.mainHelpLabel.get(),
                                                       c.calibrateHelpLabel.get(),
                                                       c.leftHelpLabel.get(),
                                                       c.rightHelpLabel.get(),
                                                       c.bottomHelpLabel.get(),
                                                       c.axisLabels[0],
                                                       c.axisLabels[1],
                                                       c.axisLabels[2],
                                                       c.axisLabels[3],
                                                       c.autogainValueLabel.get(),
                                                       c.outputValueLabel.get(),
                                                       &c.outputSlider,
                                                       &c.autogainSlider,
                                                       &c.oversampleDropdown,
                                                       &c.calibrateButton,
                                                       &c.padBackground,
                                                       &c.gradientGraph,
                                                       &c.grGraph,
                                                       &c.xyPad,
                                                       &c.advancedPanel,
                                                       &c.presetCombo,
                                                       &c.presetWindow,
                                                       &c.soloButton,
                                                       &c.infoButton,
                                                       &c.prevButton,
                                                       &c.nextButton,
                                                       &c.saveButton,
                                                       &c.loadButton,
                                                       &c.saveDefaultButton,
                                                       &c.resetButton,
                                                       &c.openBypass,
                                                       &c.bypassScreen};

    // A count mismatch stops the test here, so the index loop only runs against a list of the same
    // length.
    ASSERT_EQ (c.getNumChildComponents(), static_cast<int> (bottomToTop.size()));
    for (size_t i = 0; i < bottomToTop.size(); ++i)
        EXPECT_EQ (c.getChildComponent (static_cast<int> (i)), bottomToTop[i]) << i;

    EXPECT_FALSE (c.presetWindow.isVisible());
    EXPECT_FALSE (c.bypassScreen.isVisible());
    // Both flags start true, so false values can only come from the call below writing them.
    bool clicksOnBackground = true, clicksOnItsChildren = true;
    // The pad background takes no clicks, either for itself or for its children.
    c.padBackground.getInterceptsMouseClicks (clicksOnBackground, clicksOnItsChildren);
    EXPECT_FALSE (clicksOnBackground);
    EXPECT_FALSE (clicksOnItsChildren);
}

TEST_F (EditorFixture, AClickOnTheBackgroundHidesThePresetBrowser)
{
    openEditor();
    auto& c = content();
    c.presetWindow.setVisible (true);

    // The point (10, 600) lies inside none of the bounds in the placement table, so the press
    // lands on the content's own background. It is a right-button press with a click count of 1.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(),
                                  {10.0f, 600.0f}, juce::ModifierKeys::rightButtonModifier, 1.0f,
                                  0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                                  {10.0f, 600.0f}, juce::Time::getCurrentTime(), 1, false);
    // The event is delivered straight to the content's mouseDown, with the content as both event
    // and original component.
    c.mouseDown (click);

    EXPECT_FALSE (c.presetWindow.isVisible());
}

TEST_F (EditorFixture, TooltipsStoredOnTurnTheInfoToggleOn)
{
    // The toggle must pick up the stored help flag when the editor is built, and it writes its
    // state back to "helpID". The sendNotificationSync argument makes that write happen before the
    // next line runs.
    state().setProperty (juce::Identifier (processor->helpPropertyId), true, nullptr);
    openEditor();

    EXPECT_TRUE (content().infoButton.getToggleState());
    EXPECT_TRUE (static_cast<bool> (state().getProperty (juce::Identifier ("helpID"))));

    content().infoButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (static_cast<bool> (state().getProperty (juce::Identifier ("helpID"))));
}

TEST_F (EditorFixture, SlidersAndTheOversamplingBoxFollowTheirParameters)
{
    openEditor();
    auto& c = content();

    // The slider value is in the parameter's own units, so -6 on the slider reads back as -6 from
    // the parameter.
    c.outputSlider.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->parameterManager.getParameterValue ("outputId"), -6.0f);

    setValue ("autogainId", 25.0f);
    EXPECT_DOUBLE_EQ (c.autogainSlider.getValue(), 25.0);

    // The combo ids are one above the parameter's index: id 3 selects item index 2, whose text is
    // "4x", and the parameter receives 2.0.
    EXPECT_EQ (c.oversampleDropdown.getNumItems(), 3);
    EXPECT_EQ (c.oversampleDropdown.getItemText (2), "4x");
    c.oversampleDropdown.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->parameterManager.getParameterValue ("oversampleId"), 2.0f);

    setValue ("soloID", 1.0f);
    EXPECT_TRUE (c.soloButton.getToggleState());
}

TEST_F (EditorFixture, TheResetButtonRestoresTheSavedDefault)
{
    // The default is saved while the output is still at its starting value, so reset brings the
    // later 7 back to 0.
    processor->saveDefaultState();
    openEditor();
    setValue ("outputId", 7.0f);

    content().resetButton.onClick();

    EXPECT_FLOAT_EQ (processor->parameterManager.getParameterValue ("outputId"), 0.0f);
}

TEST_F (EditorFixture, SaveAsDefaultTellsTheUserWhenTheSettingsFileCannotBeWritten)
{
    openEditor();
    // Counts the calls to onDefaultNotSaved, which the content makes when the default cannot be
    // written.
    int told = 0;
    content().onDefaultNotSaved = [&told] { ++told; };

    // A directory is put in place of the settings file so the write fails and the callback fires
    // once. The real file is then moved back and a second save succeeds without calling it again.
    // The ASSERTs stop the test if the swap itself fails.
    const auto settings = processor->preferences.settingsFile;
    const auto kept = settings.getSiblingFile ("kept");
    ASSERT_TRUE (settings.moveFileTo (kept));
    ASSERT_TRUE (settings.createDirectory());
    content().saveDefaultButton.onClick();
    EXPECT_EQ (told, 1);

    ASSERT_TRUE (settings.deleteRecursively());
    ASSERT_TRUE (kept.moveFileTo (settings));
    content().saveDefaultButton.onClick();
    EXPECT_EQ (told, 1);
}

TEST_F (EditorFixture, ThePaintedContentIsOpaque)
{
    openEditor();
    // The snapshot is taken at scale 1, so its width is the content's width of 520. Pixel (3, 640)
    // lies outside every child except the hidden bypass screen, so its full alpha comes from the
    // content's own painting.
    const auto image = content().createComponentSnapshot (content().getLocalBounds(), true, 1.0f);

    EXPECT_EQ (image.getWidth(), 520);
    EXPECT_EQ (image.getPixelAt (3, 640).getAlpha(), 255);
}
