#pragma once

#include "content/AdvancedPanel.h"
#include "controls/BypassScreen.h"
#include "controls/CalibrateButton.h"
#include "controls/HelpLabel.h"
#include "controls/JoystickControl.h"
#include "controls/OpenBypass.h"
#include "controls/OversampleDropdown.h"
#include "controls/PanelSlider.h"
#include "controls/QEPPresetButton.h"
#include "controls/QEPPresetToggleButton.h"
#include "presets/PresetCombo.h"
#include "presets/PresetWindow.h"
#include "visuals/GainReductionGraphComponent.h"
#include "visuals/GradientGraphComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TemplateEffectAudioProcessor;

/** The visible editor: every control, label and visual on the fixed 520 x 644 design
    canvas, which the window scales as a whole. */
class TemplateEditorComponent : public juce::Component
{
public:
    TemplateEditorComponent (TemplateEffectAudioProcessor& processor,
                             juce::Component* windowResizeCorner);
    ~TemplateEditorComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Follows the parameters, state properties, meters and mouse; the window calls it
        every 33 ms. */
    void refresh();

    /** Shows or hides the tweak panel as the state says, after the state was replaced. */
    void showStoredPanelState();

    void onCalibrateClicked();
    void onInfoClicked();
    void onPrevClicked();
    void onNextClicked();
    void onSaveClicked();
    void onLoadClicked();
    void onSaveDefaultClicked();
    void onResetClicked();
    void onJoystickMoved (int x, int y, bool active);

    /** Tells the user that "save as default" could not write the settings file. */
    std::function<void()> onDefaultNotSaved = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Default not saved",
                                                "The default could not be saved.");
    };

    TemplateEffectAudioProcessor& audioProcessor;
    HelpLabelHolder mainHelpLabel;
    HelpLabelHolder calibrateHelpLabel;
    HelpLabelHolder leftHelpLabel;
    HelpLabelHolder rightHelpLabel;
    HelpLabelHolder bottomHelpLabel;
    juce::Image backgroundImage;
    OversampleDropdown oversampleDropdown;
    juce::Component* resizeCorner = nullptr;
    CalibrateButton calibrateButton;
    AdvancedPanel advancedPanel;
    JoystickControl xyPad;
    JoystickControl::JoystickBackground padBackground;
    juce::Label oversamplingLabel;
    juce::StringArray axisLabelNames{"min", "max", "dry", "wet"};
    juce::OwnedArray<juce::Label> axisLabels;
    BypassScreen bypassScreen;
    OpenBypass openBypass;
    GainReductionGraphComponent grGraph;
    GradientGraphComponent gradientGraph;
    PresetWindow presetWindow;
    PresetCombo presetCombo;
    QEPPresetButton prevButton, nextButton, saveButton, loadButton, resetButton, saveDefaultButton;
    QEPPresetToggleButton soloButton, infoButton;
    PanelSlider autogainSlider;
    std::unique_ptr<juce::Label> autogainValueLabel;
    PanelSlider outputSlider;
    std::unique_ptr<juce::Label> outputValueLabel;
    int lastBypass = -1;
    int lastSolo = -1;
    int lastTooltipsOff = -1;
    juce::AudioProcessorValueTreeState::SliderAttachment outputAttachment;
    juce::AudioProcessorValueTreeState::SliderAttachment autogainAttachment;
    juce::AudioProcessorValueTreeState::ButtonAttachment soloAttachment;

private:
    // The state property that holds whether tooltips are on ("helpID").
    const juce::Identifier helpProperty;

    juce::ValueTree& stateTree();
    float rawValue (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateEditorComponent)
};
