/*
 * Builds and lays out the tweak panel: nine LottieSmoothSliders and a centred title label. Each
 * slider is bound to one processor parameter through the value tree state and given its embedded
 * foreground and background animations. The constructor wires every slider to the shared title
 * label holder, the editor's help label and the panel's RLottieManager. resized places the sliders
 * in one row below a 20-pixel title strip, and moving the mouse out of the panel clears the help
 * text.
 */
#include "AdvancedPanel.h"

#include "content/EmbeddedFonts.h"
#include "content/Palette.h"
#include "content/TooltipTexts.h"
#include "controls/HelpLabel.h"
#include "OxalAnimations.h"
#include "TemplateEffectAudioProcessor.h"

namespace
{
const juce::String panelTitle ("tweak panel");

// Reads a named embedded animation as UTF-8 text. A missing name fails the assertion in debug
// builds and otherwise yields an empty string.
juce::String animation (const char* resourceName)
{
    int size = 0;
    const auto* data = OxalAnimations::getNamedResource (resourceName, size);
    jassert (data != nullptr);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Dereferences the manager's valueTreeState pointer, so that pointer must already be set when the
// panel is built.
juce::AudioProcessorValueTreeState& parameterState (TemplateEffectAudioProcessor& processor)
{
    return *processor.parameterManager.valueTreeState;
}
} // namespace

// Members are built in header order, not in the order of this list, so lottieManager and
// titleLabel exist before any slider takes their addresses. The title label itself is only created
// at the end of this body; the sliders hold the holder's address, not the label.
AdvancedPanel::AdvancedPanel (TemplateEffectAudioProcessor& p, HelpLabelHolder* helpLabelHolder)
    : processor (&p)
    , helpLabel (helpLabelHolder)
    , punchSlider (parameterState (p), p.transientBoostSpec.id, "punch:", &titleLabel, helpLabel,
                   animation ("Punch_New3_json"), panelTitle, getTooltipText ("punch"),
                   &lottieManager, &p.parameterManager, animation ("Punch_New3_BG_json"))
    , attackSlider (parameterState (p), p.attackSpec.id, "attack:", &titleLabel, helpLabel,
                    animation ("Attack_json"), panelTitle, getTooltipText ("attack"),
                    &lottieManager, &p.parameterManager, animation ("Attack_BG_json"))
    , releaseSlider (parameterState (p), p.releaseSpec.id, "release:", &titleLabel, helpLabel,
                     animation ("Release_json"), panelTitle, getTooltipText ("release"),
                     &lottieManager, &p.parameterManager, animation ("Release_BG_json"))
    , ratioSlider (parameterState (p), p.ratioSpec.id, "ratio:", &titleLabel, helpLabel,
                   animation ("Ratio_json"), panelTitle, getTooltipText ("ratio"), &lottieManager,
                   &p.parameterManager, animation ("Ratio_BG_json"))
    , harmonicsSlider (parameterState (p), p.harmonicSpec.id, "harmonics:", &titleLabel, helpLabel,
                       animation ("Harmonics_json"), panelTitle, getTooltipText ("harmonics"),
                       &lottieManager, &p.parameterManager, animation ("Harmonics_BG_json"))
    , shapeSlider (parameterState (p), p.curveSpec.id, "shape:", &titleLabel, helpLabel,
                   animation ("Shape_json"), panelTitle, getTooltipText ("shape"), &lottieManager,
                   &p.parameterManager, animation ("Shape_BG_json"))
    , tiltSlider (parameterState (p), p.tiltSpec.id, "tilt:", &titleLabel, helpLabel,
                  animation ("Tilt_json"), panelTitle, getTooltipText ("tilt"), &lottieManager,
                  &p.parameterManager, animation ("Tilt_BG_json"))
    , loPreserveSlider (parameterState (p), p.loPreserveSpec.id, "lo preserve:", &titleLabel,
                        helpLabel, animation ("Preserve_L_json"), panelTitle,
                        getTooltipText ("lo preserve"), &lottieManager, &p.parameterManager,
                        animation ("Preserve_L_BG_json"))
    , hiPreserveSlider (parameterState (p), p.hiPreserveSpec.id, "hi preserve:", &titleLabel,
                        helpLabel, animation ("Preserve_R_json"), panelTitle,
                        getTooltipText ("hi preserve"), &lottieManager, &p.parameterManager,
                        animation ("Preserve_R_BG_json"))
{
    addAndMakeVisible (releaseSlider);
    releaseSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    addAndMakeVisible (attackSlider);
    attackSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    addAndMakeVisible (ratioSlider);
    addAndMakeVisible (harmonicsSlider);
    addAndMakeVisible (shapeSlider);
    addAndMakeVisible (punchSlider);
    addAndMakeVisible (tiltSlider);
    tiltSlider.setReversed();
    addAndMakeVisible (loPreserveSlider);
    addAndMakeVisible (hiPreserveSlider);

    loPreserveSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    hiPreserveSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    hiPreserveSlider.setReversed();

    // The font is made here, once, because each makeTextFont call builds a new typeface from the
    // embedded bytes.
    font = EmbeddedFonts::makeTextFont (14.0f);

    titleLabel = std::make_unique<juce::Label>();
    titleLabel->setText (panelTitle, juce::dontSendNotification);
    titleLabel->setColour (juce::Label::textColourId, Palette::textGrey);
    titleLabel->setFont (font);
    titleLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*titleLabel);
}

AdvancedPanel::~AdvancedPanel() = default;

void AdvancedPanel::mouseExit (const juce::MouseEvent&)
{
    // Passing an empty string clears whatever text a hovered control left in the editor's help
    // label.
    writeHelpText (helpLabel, {});
}

void AdvancedPanel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    g.setColour (juce::Colour (0xff171717));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, (float) getHeight()));

    // Hairlines at the top edge and under the title row.
    g.setColour (Palette::lightGrey);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, 0.25f));
    g.fillRect (juce::Rectangle<float> (0.0f, 20.0f, width, 0.25f));
}

void AdvancedPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The title strip is 20 pixels tall, or the whole height when the panel is shorter than that.
    const auto m = juce::jmin (h, 20);
    titleLabel->setBounds (0, 0, w, m);

    // c, d and a centre the 33-, 40- and 28-pixel-high controls in the space under the title,
    // using integer division. For h = 80 this gives c = 33, d = 30 and a = 38.
    const auto c = m + (h - m - 33) / 2;
    const auto d = m + (h - m - 40) / 2;
    const auto a = m + 2 + (h - m - 28) / 2;

    attackSlider.setBounds (11, c, 40, 33);
    releaseSlider.setBounds (43, c + 3, 40, 33);
    ratioSlider.setBounds (91, d - 1, 40, 40);
    // Punch and harmonics are placed relative to the panel's centre, and the others at fixed x
    // positions. For w = 480, punch gets x 147 and harmonics gets x 197.
    punchSlider.setBounds ((w - 46) / 2 - 70, d + 2, 46, 40);
    harmonicsSlider.setBounds ((w - 60) / 2 - 13, d + 2, 60, 40);
    shapeSlider.setBounds (261, d + 2, 60, 40);
    tiltSlider.setBounds (334, d + 1, 53, 40);
    loPreserveSlider.setBounds (403, a, 28, 28);
    hiPreserveSlider.setBounds (430, a, 28, 28);
}
