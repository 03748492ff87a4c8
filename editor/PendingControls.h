#pragma once

// Stand-ins for controls that are still being built elsewhere: each has the name,
// constructor and the members the editor content uses, and nothing more. A stand-in
// goes as soon as its control is merged.

#include "MeterSources.h"
#include "ParameterManager.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TemplateEffectAudioProcessor;

class CalibrateButton : public juce::ToggleButton, public juce::Timer
{
public:
    CalibrateButton (juce::Image filmstripImage, int cellCount)
        : filmstrip (std::move (filmstripImage))
        , frameCount (cellCount)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        g.setColour (juce::Colour (0xff606060));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 12.0f, 1.0f);
        g.setColour (juce::Colour (0xffc7c7c7));
        g.drawText (frame == 0 ? "tweak" : "close", getLocalBounds(), juce::Justification::centred);
    }

    void setOpen (bool open)
    {
        frame = open ? frameCount - 1 : 0;
        direction = open ? -1 : 1;
        animating = false;
        repaint();
    }

    void timerCallback() override
    {
        frame += direction;
        animating = true;
        repaint();
        if (frame == 0)
        {
            animating = false;
            direction = 1;
            stopTimer();
        }
        else if (frame == frameCount - 1)
        {
            direction = -1;
            animating = false;
            stopTimer();
        }
    }

    juce::Image filmstrip;
    bool animating = false;
    int frameCount;
    int frame = 0;
    int direction = 1;
};

class AdvancedPanel : public juce::Component
{
public:
    AdvancedPanel (TemplateEffectAudioProcessor&, std::unique_ptr<juce::Label>*) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff171717)); }
};

class JoystickControl : public juce::Component
{
public:
    class JoystickBackground : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff424242));
            g.drawRect (getLocalBounds());
        }
    };

    JoystickControl (const juce::String&, const juce::String&, std::unique_ptr<juce::Label>*,
                     const juce::String&, ParameterManager*)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (auto* parent = getParentComponent())
            parent->mouseDown (e.getEventRelativeTo (parent));
    }

    std::function<void (int, int, bool)> onValueChange;
    bool lockY = false;
    bool highlighted = false;
};

struct GainMeteringComponentContinuous
{
    using DataSource = GainMeterSource;
};

struct GradientMeteringComponentContinuous
{
    using DataSource = LevelMeterSource;
};

class GainReductionGraphComponent : public juce::Component
{
public:
    explicit GainReductionGraphComponent (GainMeteringComponentContinuous::DataSource*) {}
};

class GradientGraphComponent : public juce::Component
{
public:
    explicit GradientGraphComponent (GradientMeteringComponentContinuous::DataSource*) {}
};

class BypassScreen : public juce::Component
{
public:
    BypassScreen (ParameterManager* manager, const juce::String& id, juce::Image overlay)
        : paramId (id)
        , image (std::move (overlay))
        , parameterManager (manager)
    {
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xf0000000)); }
    void mouseUp (const juce::MouseEvent&) override
    {
        parameterManager->setParameterValue (paramId, 0.0f);
    }

    juce::String paramId;
    juce::Image image;
    ParameterManager* parameterManager;
};

class OpenBypass : public juce::Component
{
public:
    OpenBypass (ParameterManager* manager, const juce::String& id, std::unique_ptr<juce::Label>*,
                const juce::String&)
        : paramId (id)
        , parameterManager (manager)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawText ("OXAL-2", getLocalBounds(), juce::Justification::centred);
    }
    void mouseUp (const juce::MouseEvent&) override
    {
        parameterManager->setParameterValue (paramId, 1.0f);
    }

    juce::String paramId;
    ParameterManager* parameterManager;
};
