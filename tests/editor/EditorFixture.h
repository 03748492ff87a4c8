#pragma once

#include "content/EditorIds.h"
#include "ProcessorParameterAccess.h"
#include "TemplateEffectAudioProcessor.h"
#include "window/TemplateEffectAudioProcessorEditor.h"

#include <gtest/gtest.h>

/** A processor and, when a test opens one, its editor; no window unless asked for. */
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<TemplateEffectAudioProcessor> processor =
        std::make_unique<TemplateEffectAudioProcessor>();
    std::unique_ptr<TemplateEffectAudioProcessorEditor> editor;

    ~EditorFixture() override
    {
        editor.reset();
        processor.reset();
    }

    juce::ValueTree& state() { return processor->parameterManager.valueTreeState->state; }

    TemplateEffectAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<TemplateEffectAudioProcessorEditor> (*processor);
        return *editor;
    }

    TemplateEditorComponent& content() { return editor->getContent(); }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        return parameterOf (*processor, id);
    }

    void setValue (const juce::String& id, float value)
    {
        setParameterValue (*processor, id, value);
    }

    double storedScale()
    {
        return static_cast<double> (state().getProperty (scaleFactorPropertyId));
    }

    /** Puts the editor on the desktop, so that mouse events can be sent through its peer. */
    juce::ComponentPeer& showOnDesktop()
    {
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        return *editor->getPeer();
    }

    /** Moves the mouse over a component of the editor, as the window system would. The
        pointer itself moves too: the framework's hover checks read its live position. */
    void moveMouseOver (juce::Component& target, juce::Point<int> offsetFromCentre = {})
    {
        auto& peer = *editor->getPeer();
        const auto local = target.getLocalBounds().getCentre() + offsetFromCentre;
        const auto inEditor = editor->getLocalPoint (&target, local.toFloat());
        juce::Desktop::setMousePosition (editor->localPointToGlobal (inEditor).roundToInt());
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, {},
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    }
};
