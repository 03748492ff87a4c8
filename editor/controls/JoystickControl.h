#pragma once

#include "controls/HelpLabel.h"
#include "ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** The XY pad: one round knob that sets the compression amount (X, left 0 to right 100)
    and the dry/wet balance (Y, bottom 0 to top 100) at once. */
class JoystickControl : public juce::Component, public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Frame and cross-hair behind the pad. Stateless; the owner stacks it beneath the
        pad with the same bounds and keeps it out of mouse handling. */
    class JoystickBackground : public juce::Component
    {
    public:
        JoystickBackground();
        void paint (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoystickBackground)
    };

    /** helpLabel points at the owner's holder of the label that shows helpText; the pad
        never owns the label. The parameter manager must not be null and must outlive the
        pad. */
    JoystickControl (const juce::String& xParamId, const juce::String& yParamId,
                     HelpLabelHolder* helpLabel, const juce::String& helpText,
                     ParameterManager* parameterManager);
    ~JoystickControl() override;

    void paint (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Any thread. Off the message thread the notice is posted to it and does nothing if
        the pad is gone by then. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Moves the parameters to a mouse position in pad coordinates. */
    void setFromMouse (juce::Point<int> position, bool updateX, bool updateY);

    /** Told the knob's position in percent while the mouse hovers or drags the knob, and
        (0, 0, false) when that stops. */
    std::function<void (int x, int y, bool active)> onValueChange;

    /** Pins the vertical axis: the knob sits at the top edge and the mouse leaves the
        Y parameter alone. Set by the owner while solo is on. */
    bool lockY = false;

    float knobDiameter = 19.0f;

    /** Where the knob was last painted; every hit test uses it. */
    juce::Point<float> knobCentre;

    /** The mouse rests on the knob. */
    bool highlighted = false;

    /** The last press started a drag. */
    bool dragging = false;

    int grabRadius = 10;

private:
    bool isOnKnob (juce::Point<float> position) const;
    float normalisedValue (const juce::String& id) const;
    void setGestures (bool begin);
    void resetToDefault (const juce::String& id);

    HelpLabelHolder* helpLabel;
    juce::String helpText;
    juce::String xParamId;
    juce::String yParamId;
    ParameterManager* parameterManager;

    // Gestures begun by a press and not yet ended; the destructor ends them so a host
    // never keeps a parameter touched after the editor closed mid-drag.
    bool gesturesOpen = false;

    // Automation arrives on the host's audio thread, which must never allocate or wait, so
    // it only raises a flag; the message thread picks it up on its next tick.
    struct AutomationWatch : juce::Timer
    {
        explicit AutomationWatch (JoystickControl& p)
            : pad (p)
        {
        }
        void timerCallback() override;
        JoystickControl& pad;
    };

    std::atomic<bool> automationPending{false};
    AutomationWatch automationWatch{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoystickControl)
};
