/*
 * Builds and lays out the plugin's main editor and keeps its read-outs current. The constructor
 * creates the help and axis labels and the controls, binds the sliders and solo button to
 * parameters through attachments, and wires buttons to private handlers that call the processor's
 * preset manager or default state. resized places everything at fixed pixel positions around the
 * centre, with a shorter pad while the advanced panel is open. That open flag and the help flag
 * live in the parameter state tree, read by resized and refresh and written by the handlers.
 * refresh is polled and acts only on what has changed since its last pass.
 */
#include "TemplateEditorComponent.h"

#include "content/EditorIds.h"
#include "content/EmbeddedFonts.h"
#include "content/Palette.h"
#include "content/TooltipTexts.h"
#include "OxalImages.h"
#include "TemplateEffectAudioProcessor.h"
#include "visuals/MaxPeakMeter.h"

namespace
{
// Label helpers: every text the editor sets goes without change notification.
void setText (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

// Always one decimal place, so the refresh can compare the text itself with "-96.0" and "-0.0".
juce::String oneDecimal (double value)
{
    return juce::String (value, 1);
}

// The refresh runs 30 times a second: its fixed texts are made once, not on every tick.
const juce::String outputCaption ("output");
const juce::String autogainCaption ("autogain");
const juce::String resizeHint ("resize plugin window");

// A function-local static: the tooltip text is looked up on the first hover over the calibrate
// button and reused after.
const juce::String& calibrateHint()
{
    static const juce::String text = getTooltipText ("calibrate");
    return text;
}
} // namespace

// Controls get the address of a help label holder rather than a label: the labels are created only
// in the body, and the holders then point to them.
TemplateEditorComponent::TemplateEditorComponent (TemplateEffectAudioProcessor& processor,
                                                  juce::Component* windowResizeCorner)
    : audioProcessor (processor)
    , oversampleDropdown (*processor.parameterManager.valueTreeState, processor.oversampleSpec.id,
                          &leftHelpLabel, getTooltipText ("oversampling"))
    , calibrateButton (juce::ImageCache::getFromMemory (OxalImages::calibrate_filmstrip_png,
                                                        OxalImages::calibrate_filmstrip_pngSize),
                       14)
    , advancedPanel (processor, &mainHelpLabel)
    , xyPad (processor.amountSpec.id, processor.dryWetSpec.id, &mainHelpLabel,
             getTooltipText ("node"), &processor.parameterManager)
    , bypassScreen (&processor.parameterManager, processor.bypassSpec.id,
                    juce::ImageCache::getFromMemory (OxalImages::bypass_overlay_png,
                                                     OxalImages::bypass_overlay_pngSize))
    , openBypass (&processor.parameterManager, processor.bypassSpec.id, &leftHelpLabel,
                  getTooltipText ("bypass"))
    , grGraph (&processor.effect)
    , gradientGraph (&processor.effect)
    , presetWindow (*processor.presetManager)
    , presetCombo (*processor.presetManager, presetWindow)
    , prevButton (&rightHelpLabel, getTooltipText ("prev"))
    , nextButton (&rightHelpLabel, getTooltipText ("next"))
    , saveButton (&rightHelpLabel, getTooltipText ("save"))
    , loadButton (&leftHelpLabel, getTooltipText ("load"))
    , resetButton (&rightHelpLabel, getTooltipText ("reset"))
    , saveDefaultButton (&rightHelpLabel, getTooltipText ("savedefault"))
    , soloButton (&leftHelpLabel)
    , infoButton (&rightHelpLabel)
    , autogainSlider (&mainHelpLabel, getTooltipText ("autogain"))
    , outputSlider (&mainHelpLabel, getTooltipText ("output"))
    , outputAttachment (*processor.parameterManager.valueTreeState, processor.outputSpec.id,
                        outputSlider)
    , autogainAttachment (*processor.parameterManager.valueTreeState, processor.autogainSpec.id,
                          autogainSlider)
    , soloAttachment (*processor.parameterManager.valueTreeState, processor.soloSpec.id, soloButton)
    , helpProperty (processor.helpPropertyId)
{
    // One embedded text font at 14; every label and the drop-down take it or a height made from
    // it.
    const auto font = EmbeddedFonts::makeTextFont (14.0f);

    // Item IDs start at 1; the selection is then set by index from the parameter's value,
    // truncated to int, with its notification sent later from the message loop.
    oversampleDropdown.addItemList (processor.oversampleSpec.choices, 1);
    oversampleDropdown.setItemTexts (processor.oversampleSpec.choices);
    oversampleDropdown.setSelectedItemIndex (
        static_cast<int> (
            processor.parameterManager.getParameterValue (processor.oversampleSpec.id)),
        juce::sendNotificationAsync);
    oversampleDropdown.getProperties().set (COMPONENT_PARAM_ID, processor.oversampleSpec.id);
    oversampleDropdown.setItemFont (font);

    // Never made a child: the left help label already names the drop-down on hover.
    setText (oversamplingLabel, "Oversampling");
    oversamplingLabel.setFont (font.withHeight (10.0f).withHorizontalScale (1.25f));
    oversamplingLabel.setColour (juce::Label::textColourId, Palette::textGrey);

    struct HelpLabelStyle
    {
        HelpLabelHolder* label;
        juce::Justification justification;
        juce::Colour colour;
    };
    // Main and calibrate labels share one place in resized and the light grey, as do left and
    // right; refresh shows or hides the first two with the help flag.
    const HelpLabelStyle helpLabelStyles[] = {
        {&mainHelpLabel, juce::Justification::centred, Palette::lightGrey},
        {&calibrateHelpLabel, juce::Justification::centred, Palette::lightGrey},
        {&leftHelpLabel, juce::Justification::centredLeft, Palette::textGrey},
        {&rightHelpLabel, juce::Justification::centredRight, Palette::textGrey},
        {&bottomHelpLabel, juce::Justification::centredRight, Palette::textGrey},
    };
    for (const auto& style : helpLabelStyles)
    {
        auto& label = *style.label;
        label = std::make_unique<juce::Label>();
        addAndMakeVisible (*label);
        setText (*label, {});
        label->setFont (font.withHeight (14.0f));
        label->setJustificationType (style.justification);
        label->setColour (juce::Label::textColourId, style.colour);
    }

    // The axis labels are used by index: 0 left and 1 right of the pad, 2 below and 3 above, as
    // resized places them; refresh and onJoystickMoved swap their names for readings.
    for (const auto& name : axisLabelNames)
    {
        auto* label = axisLabels.add (new juce::Label ({}, name));
        label->setColour (juce::Label::textColourId, Palette::textGrey);
        label->setFont (font.withHeight (16.0f));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    backgroundImage = juce::ImageCache::getFromMemory (OxalImages::background_png,
                                                       OxalImages::background_pngSize);
    repaint();

    // The read-outs of the value labels are skipped here: they do not exist yet.
    refresh();

    // The value labels are made after that first refresh, which is why refresh tests them for
    // null.
    autogainValueLabel = std::make_unique<juce::Label>();
    autogainValueLabel->setJustificationType (juce::Justification::right);
    outputValueLabel = std::make_unique<juce::Label>();
    outputValueLabel->setJustificationType (juce::Justification::left);

    for (auto* slider : {&autogainSlider, &outputSlider})
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    autogainSlider.getProperties().set (COMPONENT_PARAM_ID, processor.autogainSpec.id);
    outputSlider.getProperties().set (COMPONENT_PARAM_ID, processor.outputSpec.id);

    addAndMakeVisible (*autogainValueLabel);
    addAndMakeVisible (*outputValueLabel);
    setText (*autogainValueLabel, autogainCaption);
    setText (*outputValueLabel, outputCaption);
    for (auto* label : {autogainValueLabel.get(), outputValueLabel.get()})
    {
        label->setFont (font.withHeight (14.0f));
        label->setColour (juce::Label::textColourId, Palette::textGrey);
    }

    addAndMakeVisible (outputSlider);
    addAndMakeVisible (autogainSlider);
    addAndMakeVisible (oversampleDropdown);
    oversampleDropdown.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (calibrateButton);
    // The pad background ignores the mouse and sits under the pad; the two graphs, added later
    // with the pad's bounds, are drawn over it.
    padBackground.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (padBackground);
    addAndMakeVisible (xyPad);
    xyPad.getProperties().set (COMPONENT_PARAM_ID, processor.amountSpec.id);
    addAndMakeVisible (gradientGraph);
    addAndMakeVisible (grGraph);
    addAndMakeVisible (advancedPanel);

    // The panel starts hidden in front of the pad, then takes its stored open state; the calibrate
    // button is set to match without a click.
    advancedPanel.setVisible (false);
    advancedPanel.toFront (false);
    xyPad.toBehind (&advancedPanel);

    calibrateButton.onClick = [this] { onCalibrateClicked(); };

    const bool panelOpen = stateTree().getProperty (advancedPanelPropertyId, false);
    advancedPanel.setVisible (panelOpen);
    calibrateButton.setOpen (panelOpen);

    presetCombo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (presetCombo);

    // A hidden child raised to the front, so once shown it covers the pad and controls.
    addChildComponent (presetWindow);
    presetWindow.toFront (true);
    presetWindow.setTextColour (Palette::textGrey);
    presetWindow.setHighlightedTextColour (Palette::highlightYellow);

    soloButton.setType (PresetButtonType::solo);
    soloButton.getProperties().set (COMPONENT_PARAM_ID, processor.soloSpec.id);
    addAndMakeVisible (soloButton);

    infoButton.setType (PresetButtonType::tooltips);
    infoButton.onToggle = [this] { onInfoClicked(); };
    // Read as an int, 0 when missing. Setting the toggle with a synchronous notification runs the
    // handler set just above, which writes the same flag back.
    const int helpOn = stateTree().getProperty (helpProperty, false);
    infoButton.setToggleState (helpOn != 0, juce::sendNotificationSync);
    addAndMakeVisible (infoButton);

    prevButton.setType (PresetButtonType::previous);
    nextButton.setType (PresetButtonType::next);
    saveButton.setType (PresetButtonType::save);
    loadButton.setType (PresetButtonType::load);
    saveDefaultButton.setType (PresetButtonType::saveAsDefault);
    resetButton.setType (PresetButtonType::reset);

    // Each preset button with its handler; the lambda copies the member pointer by name, because
    // before C++20 a lambda cannot capture a structured binding.
    const std::pair<QEPPresetButton*, void (TemplateEditorComponent::*)()> presetButtons[] = {
        {&prevButton, &TemplateEditorComponent::onPrevClicked},
        {&nextButton, &TemplateEditorComponent::onNextClicked},
        {&saveButton, &TemplateEditorComponent::onSaveClicked},
        {&loadButton, &TemplateEditorComponent::onLoadClicked},
        {&saveDefaultButton, &TemplateEditorComponent::onSaveDefaultClicked},
        {&resetButton, &TemplateEditorComponent::onResetClicked},
    };
    for (const auto& [button, callback] : presetButtons)
    {
        addAndMakeVisible (*button);
        button->onClick = [this, callback = callback] { (this->*callback)(); };
    }

    xyPad.onValueChange = [this] (int x, int y, bool active) { onJoystickMoved (x, y, active); };

    addAndMakeVisible (openBypass);
    addChildComponent (bypassScreen);

    setWantsKeyboardFocus (true);

    // The window builds its grip after this component; the first refresh above ran
    // without it, and the window's own refresh comes once the grip exists.
    resizeCorner = windowResizeCorner;
}

TemplateEditorComponent::~TemplateEditorComponent()
{
    oversampleDropdown.setLookAndFeel (nullptr);
}

juce::ValueTree& TemplateEditorComponent::stateTree()
{
    // The panel and help flags are kept in this tree, so a reset or restored state can change them
    // without a click.
    return audioProcessor.parameterManager.valueTreeState->state;
}

float TemplateEditorComponent::rawValue (const juce::String& id) const
{
    // Reads the parameter's atomic raw value; an unknown id reads as 0.
    if (auto* value = audioProcessor.parameterManager.valueTreeState->getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

void TemplateEditorComponent::paint (juce::Graphics& g)
{
    // The background keeps its aspect ratio, centred and scaled up or down to the window, with
    // black wherever it does not reach.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.fillAll (Palette::black);
    g.drawImageWithin (backgroundImage, 0, 0, getWidth(), getHeight(),
                       juce::RectanglePlacement::centred, false);
}

void TemplateEditorComponent::resized()
{
    // Positions are fixed pixels, mostly from the centre: at a width of 520 the preset box spans
    // 105 to 415 and the main help label 60 to 460. The open flag comes from the state tree, not
    // the panel's visibility.
    const int W = getWidth();
    const int H = getHeight();
    const bool open = stateTree().getProperty (advancedPanelPropertyId, false);
    const auto halfW = static_cast<double> (W) * 0.5;

    mainHelpLabel->setBounds (static_cast<int> (halfW - 200.0), 100, 400, 30);
    calibrateHelpLabel->setBounds (mainHelpLabel->getBounds());
    leftHelpLabel->setBounds (34, 100, W - 68, 30);
    rightHelpLabel->setBounds (leftHelpLabel->getBounds());
    bottomHelpLabel->setBounds (34, open ? 465 : 538, W - 68, 30);

    presetCombo.setBounds (W / 2 - 155, 56, 310, 17);
    presetWindow.setBounds (W / 2 - 156, 76, 311, 259);
    prevButton.setBounds (W / 2 + 120, 57, 16, 16);
    nextButton.setBounds (W / 2 + 135, 57, 16, 16);
    loadButton.setBounds (W / 2 - 175, 57, 16, 16);
    saveButton.setBounds (W / 2 + 160, 57, 16, 16);
    resetButton.setBounds (W - 24, 56, 18, 18);
    saveDefaultButton.setBounds (W - 42, 56, 18, 18);
    infoButton.setBounds (W - 62, 56, 18, 18);
    soloButton.setBounds (31, 56, 18, 18);
    oversampleDropdown.setBounds (8, 56, 21, 19);
    oversamplingLabel.setBounds (7, 35, 60, 18);
    calibrateButton.setBounds (W / 2 - 43, H - 41, 86, 28);

    // For a window at least 75 high the panel's top is H - 150: at H = 600 it spans 450 to 525,
    // above the calibrate button at 559.
    const int panelHeight = juce::jmin (H, 75);
    advancedPanel.setBounds (25, H - 75 + (panelHeight - 75) / 2 - panelHeight, W - 50, 75);

    // Opening the panel takes 75 pixels from the pad, which then ends at 444 instead of 519; the
    // bottom axis label moves up 75, the bottom help label 73 and the side labels 38.
    const int padHeight = open ? 295 : 370;
    xyPad.setBounds (75, 149, 370, padHeight);
    padBackground.setBounds (xyPad.getBounds());
    grGraph.setBounds (xyPad.getBounds());
    gradientGraph.setBounds (xyPad.getBounds());

    axisLabels[0]->setBounds (30, open ? 280 : 318, 45, 30);
    axisLabels[1]->setBounds (448, open ? 280 : 318, 45, 30);
    axisLabels[2]->setBounds (230, open ? 447 : 522, 60, 20);
    axisLabels[3]->setBounds (230, 124, 60, 20);

    bypassScreen.setBounds (0, 0, W, H);
    openBypass.setBounds (40, 3, 84, 54);
    // The output slider and its read-out start 71 and 171 right of the centre: at a width of 520,
    // at 331 and 431.
    outputSlider.setBounds (static_cast<int> (halfW + 71.0), H - 33, 99, 10);
    autogainSlider.setBounds (88, H - 33, 98, 10);
    outputValueLabel->setBounds (static_cast<int> (halfW + 71.0 + 100.0), H - 36, 60, 15);
    autogainValueLabel->setBounds (29, H - 36, 60, 15);
}

void TemplateEditorComponent::mouseDown (const juce::MouseEvent&)
{
    presetWindow.setVisible (false);
}

void TemplateEditorComponent::onCalibrateClicked()
{
    // While the button animates, a click only lays out again; otherwise the new open state is
    // stored before it is shown, and the button's 16 ms timer starts.
    if (!calibrateButton.animating)
    {
        calibrateButton.startTimer (16);
        const bool open = !advancedPanel.isVisible();
        stateTree().setProperty (advancedPanelPropertyId, open, nullptr);
        advancedPanel.setVisible (open);
    }
    resized();
}

// Brings the panel into line with the stored flag when they differ, setting the button's look
// directly and laying out again.
void TemplateEditorComponent::showStoredPanelState()
{
    const bool open = stateTree().getProperty (advancedPanelPropertyId, false);
    if (open == advancedPanel.isVisible())
        return;

    advancedPanel.setVisible (open);
    calibrateButton.setOpen (open);
    resized();
}

void TemplateEditorComponent::onInfoClicked()
{
    // refresh reads this flag on its next pass and shows or hides the help labels.
    stateTree().setProperty (helpProperty, infoButton.getToggleState(), nullptr);
}

void TemplateEditorComponent::onPrevClicked()
{
    audioProcessor.presetManager->loadAdjacentPreset (false);
}

void TemplateEditorComponent::onNextClicked()
{
    audioProcessor.presetManager->loadAdjacentPreset (true);
}

void TemplateEditorComponent::onSaveClicked()
{
    audioProcessor.presetManager->savePreset (juce::File());
}

void TemplateEditorComponent::onLoadClicked()
{
    audioProcessor.presetManager->loadPreset (PresetRecord (juce::File(), juce::Identifier()));
}

void TemplateEditorComponent::onSaveDefaultClicked()
{
    // The handler for a failed save runs only when one is set.
    if (!audioProcessor.saveDefaultState() && onDefaultNotSaved)
        onDefaultNotSaved();
}

void TemplateEditorComponent::onResetClicked()
{
    // Defaults are loaded before the preset box is told to show the default preset.
    audioProcessor.loadDefaultState();
    presetCombo.showDefaultPreset();
}

void TemplateEditorComponent::refresh()
{
    // Truncated to int: solo 1 locks the pad's y axis and, further down, fixes the mix read-out at
    // dry 0%, wet 100%.
    const int solo = static_cast<int> (rawValue (audioProcessor.soloSpec.id));
    if (solo != lastSolo)
    {
        lastSolo = solo;
        xyPad.lockY = solo == 1;
        xyPad.repaint();
    }

    const bool helpOn = stateTree().getProperty (helpProperty, false);
    // A reset or a restored state changes the property without a click. The first refresh
    // comes before construction sets the toggle with its click behaviour.
    if (lastTooltipsOff >= 0 && infoButton.getToggleState() != helpOn)
        infoButton.setToggleState (helpOn, juce::dontSendNotification);

    // Only a change of the help flag shows or hides the main and calibrate help labels.
    const int tooltipsOff = helpOn ? 0 : 1;
    if (tooltipsOff != lastTooltipsOff)
    {
        lastTooltipsOff = tooltipsOff;
        mainHelpLabel->setVisible (tooltipsOff == 0);
        calibrateHelpLabel->setVisible (tooltipsOff == 0);
    }

    // The int only detects a change; showing and hiding test the raw value against 0.5. Going from
    // 0 to 1 shows the screen and closes the preset window; going back hides it.
    const float bypassValue = rawValue (audioProcessor.bypassSpec.id);
    const int bypass = static_cast<int> (bypassValue);
    if (bypass != lastBypass)
    {
        lastBypass = bypass;
        if (bypassScreen.isVisible())
        {
            if (bypassValue < 0.5f)
                bypassScreen.setVisible (false);
        }
        else if (bypassValue > 0.5f)
        {
            bypassScreen.setVisible (true);
        }

        if (bypass != 0)
            presetWindow.setVisible (false);
    }

    if (oversampleDropdown.isMouseOver (false))
        oversamplingLabel.setVisible (true);
    else if (oversamplingLabel.isVisible())
        oversamplingLabel.setVisible (false);

    // Only a changed reading draws a frame: the editor stays idle while the meters rest.
    gradientGraph.repaintIfChanged();
    grGraph.repaintIfChanged();

    // Index 1 of this source gives the output read-out and index 0 the gain reduction shown as
    // agr.
    const MaxPeakMeter::DataSource& peaks = audioProcessor.effect;

    if (outputValueLabel != nullptr)
    {
        // The caption; while the slider is hovered or dragged, its value with a plus sign on gains
        // (3 gives "+3.0dB"); while the pad is highlighted, the output peak, with "-96.0" shown as
        // "-inf".
        auto text = outputCaption;
        if (outputSlider.isMouseOverOrDragging())
        {
            const float output = rawValue (audioProcessor.outputSpec.id);
            text = (output > 0.0f ? "+" : "") + oneDecimal (output) + "dB";
        }
        else if (xyPad.highlighted)
        {
            const auto peak = oneDecimal (peaks.getMaxValue (1));
            text = peak == "-96.0" ? juce::String ("-inf") : peak + "dB";
        }
        setText (*outputValueLabel, text);
    }

    if (autogainValueLabel != nullptr)
    {
        auto text = autogainCaption;
        // Rounded to a whole percent: 49.6 gives "50%".
        if (autogainSlider.isMouseOverOrDragging() || xyPad.highlighted)
            text =
                juce::String (juce::roundToInt (rawValue (audioProcessor.autogainSpec.id))) + "%";
        setText (*autogainValueLabel, text);
    }

    if (xyPad.highlighted)
    {
        // A reading just below zero, such as -0.04, formats as "-0.0" and is shown as "0.0".
        auto reduction = oneDecimal (peaks.getMaxValue (0));
        if (reduction == "-0.0")
            reduction = "0.0";
        setText (*axisLabels[0], "agr\n" + reduction);

        if (lastSolo == 1)
        {
            setText (*axisLabels[2], "dry 0%");
            setText (*axisLabels[3], "wet 100%");
        }
        else
        {
            // Truncated to int: a mix of 30 gives "dry 70%" and "wet 30%".
            const int mix = static_cast<int> (
                audioProcessor.parameterManager.getParameterValue (audioProcessor.dryWetSpec.id));
            setText (*axisLabels[2], "dry " + juce::String (100 - mix) + "%");
            setText (*axisLabels[3], "wet " + juce::String (mix) + "%");
        }
    }
    else
    {
        // Label 1 is left to onJoystickMoved, which restores it itself.
        setText (*axisLabels[0], axisLabelNames[0]);
        setText (*axisLabels[2], axisLabelNames[2]);
        setText (*axisLabels[3], axisLabelNames[3]);
    }

    // With no grip the bottom help label stays empty.
    const bool overGrip = resizeCorner != nullptr && resizeCorner->isMouseOver (false);
    setText (*bottomHelpLabel, overGrip ? resizeHint : juce::String());

    setText (*calibrateHelpLabel,
             calibrateButton.isMouseOver (false) ? calibrateHint() : juce::String());
}

void TemplateEditorComponent::onJoystickMoved (int x, int, bool active)
{
    // The amount shows only while the pad is both active and highlighted, e.g. x = 40 gives "amt"
    // over "40%"; otherwise the fixed name returns.
    if (active && xyPad.highlighted)
        setText (*axisLabels[1], "amt\n" + juce::String (x) + "%");
    else
        setText (*axisLabels[1], axisLabelNames[1]);
}
