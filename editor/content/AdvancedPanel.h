#pragma once

#include "controls/HelpLabel.h"
#include "lottie/LottieSmoothSlider.h"
#include "lottie/RLottieManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TemplateEffectAudioProcessor;

/** The tweak panel: nine animated rotary controls for the detailed compressor settings,
    under the title "tweak panel", which a hovered control replaces with its name and
    value. The panel owns the rlottie manager that all the controls' layers share. */
class AdvancedPanel : public juce::Component
{
public:
    /** helpLabel is the editor's owning pointer of its main help label, never owned here. */
    AdvancedPanel (TemplateEffectAudioProcessor& processor, HelpLabelHolder* helpLabel);
    ~AdvancedPanel() override;

    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    TemplateEffectAudioProcessor* processor;
    juce::Font font;
    HelpLabelHolder* helpLabel;
    HelpLabelHolder titleLabel;
    // Declared before the sliders, whose layers refer to it, so that it outlives them.
    RLottieManager lottieManager;
    LottieSmoothSlider punchSlider;
    LottieSmoothSlider attackSlider;
    LottieSmoothSlider releaseSlider;
    LottieSmoothSlider ratioSlider;
    LottieSmoothSlider harmonicsSlider;
    LottieSmoothSlider shapeSlider;
    LottieSmoothSlider tiltSlider;
    LottieSmoothSlider loPreserveSlider;
    LottieSmoothSlider hiPreserveSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedPanel)
};
