#pragma once

#include "controls/HelpLabel.h"
#include "lottie/RLottieComponent.h"
#include "ParameterManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** An animated rotary control bound to one parameter. It draws nothing itself: a background
    animation and a value animation, whose frame follows the parameter's normalised value,
    are all that is seen. While hovered it brightens its background, names itself and its
    value in the panel's title and shows its help text in the editor's help label. */
class LottieSmoothSlider : public juce::Slider
{
public:
    /** Draws no rotary slider, so that only the two animation layers show. */
    class MoltAudioLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider&) override
        {
        }
    };

    /** The label holders are the owners' pointers: the labels may be created later and are
        looked up at each use, never owned. */
    LottieSmoothSlider (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                        const juce::String& labelText, HelpLabelHolder* titleLabel,
                        HelpLabelHolder* helpLabel, const juce::String& valueJson,
                        const juce::String& groupTitle, const juce::String& helpText,
                        RLottieManager* lottieManager, ParameterManager* parameterManager,
                        const juce::String& backgroundJson);
    ~LottieSmoothSlider() override;

    /** Shows normalised value p as frame 1 - p from now on (both layers). */
    void setReversed();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;

    const RLottieComponent& getValueLayer() const noexcept { return foreground; }
    const RLottieComponent& getBackgroundLayer() const noexcept { return background; }

private:
    void handleValueChange();
    float getNormalisedValue() const;
    void showValueInTitle();
    void setTitleText (const juce::String& text);

    MoltAudioLookAndFeel lookAndFeel;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;
    juce::String groupTitle;
    juce::String helpText;
    juce::String labelText;
    HelpLabelHolder* titleLabel;
    HelpLabelHolder* helpLabel;
    juce::String paramId;
    ParameterManager* parameterManager;
    RLottieComponent foreground;
    RLottieComponent background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LottieSmoothSlider)
};
