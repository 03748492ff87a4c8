#include "TemplateEffectAudioProcessorEditor.h"

#include "content/EditorIds.h"
#include "content/Palette.h"
#include "StateKeys.h"
#include "TemplateEffectAudioProcessor.h"
#include "window/PendingWindowEvents.h"

#include <cmath>

namespace
{
constexpr float defaultScale = statekeys::defaultEditorScale;
constexpr float minimumScale = statekeys::minimumEditorScale;
constexpr float maximumScale = statekeys::maximumEditorScale;

float clampScale (float s)
{
    return minimumScale > s ? minimumScale : juce::jmin (maximumScale, s);
}

/** The stored scale, clamped while still a double: a huge value would not fit the float
    and int it becomes. A missing or non-finite value means the default. */
float storedScale (const juce::ValueTree& tree)
{
    const auto& value = tree.getProperty (scaleFactorPropertyId);
    const auto s = static_cast<double> (value);
    if (value.isVoid() || !std::isfinite (s))
        return defaultScale;

    return static_cast<float> (
        juce::jlimit (static_cast<double> (minimumScale), static_cast<double> (maximumScale), s));
}
} // namespace

void MyGLRenderer::newOpenGLContextCreated() {}

void MyGLRenderer::renderOpenGL()
{
    ++framesRendered;
    if (juce::OpenGLHelpers::isContextActive())
        juce::OpenGLHelpers::clear (Palette::black);
}

void MyGLRenderer::openGLContextClosing() {}

MOLTResizeCorner::MOLTResizeCorner (juce::Component* componentToResize,
                                    juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableCornerComponent (componentToResize, constrainer)
{
}

void MOLTResizeCorner::paint (juce::Graphics&) {}

TemplateEffectAudioProcessorEditor::TemplateEffectAudioProcessorEditor (
    TemplateEffectAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , audioProcessor (processor)
    , content (processor, &resizeCorner)
    , resizeCorner (this, getConstrainer())
{
    addAndMakeVisible (content);
    addAndMakeVisible (resizeCorner);

    content.refresh();
    startTimer (33);

    const float s = storedScale (stateTree());

    setResizable (true, false);
    // Single-precision products, truncated: a scale of 0.93 opens at 483 x 598.
    setSize (static_cast<int> (static_cast<float> (baseWidth) * s),
             static_cast<int> (static_cast<float> (baseHeight) * s));

    auto* constrainer = getConstrainer();
    constrainer->setMaximumSize (static_cast<int> (static_cast<float> (baseWidth) * maximumScale),
                                 static_cast<int> (static_cast<float> (baseHeight) * maximumScale));
    constrainer->setMinimumSize (static_cast<int> (static_cast<float> (baseWidth) * minimumScale),
                                 static_cast<int> (static_cast<float> (baseHeight) * minimumScale));
    constrainer->setFixedAspectRatio (
        static_cast<double> (static_cast<float> (baseWidth) / static_cast<float> (baseHeight)));

    openGLContext.setRenderer (&glRenderer);
    openGLContext.attachTo (*this);

    stateTree().addListener (this);
}

TemplateEffectAudioProcessorEditor::~TemplateEffectAudioProcessorEditor()
{
    stateTree().removeListener (this);
    // The render thread paints the component tree: stop it before the children go.
    openGLContext.detach();
}

juce::ValueTree& TemplateEffectAudioProcessorEditor::stateTree()
{
    return audioProcessor.parameterManager.valueTreeState->state;
}

void TemplateEffectAudioProcessorEditor::paint (juce::Graphics&) {}

void TemplateEffectAudioProcessorEditor::resized()
{
    content.setBounds (0, 0, baseWidth, baseHeight);

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const float c = 0.05f * width;
    resizeCorner.setBounds (static_cast<int> (width - c), static_cast<int> (height - c),
                            static_cast<int> (c), static_cast<int> (c));

    const float s = clampScale (height / static_cast<float> (baseHeight));
    stateTree().setProperty (scaleFactorPropertyId, static_cast<double> (s), nullptr);
    content.setTransform (juce::AffineTransform::scale (s));
}

int TemplateEffectAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    auto id = component.getProperties()[COMPONENT_PARAM_ID].toString();

    if (id.isEmpty())
        if (auto* parent = component.getParentComponent())
            id = parent->getProperties()[COMPONENT_PARAM_ID].toString();

    if (id.isNotEmpty())
        if (auto* parameter = audioProcessor.parameterManager.valueTreeState->getParameter (id))
            return parameter->getParameterIndex();

    return -1;
}

void TemplateEffectAudioProcessorEditor::timerCallback()
{
    content.refresh();
    // The refresh's hover checks query the pointer, and so may strand a click's events.
    PendingWindowEvents::dispatch();
}

void TemplateEffectAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree,
                                                                   const juce::Identifier& property)
{
    if (property != scaleFactorPropertyId)
        return;

    // The layout that follows writes the scale back, and that write resizes at most once more.
    const float v = storedScale (tree);
    setSize (static_cast<int> (static_cast<float> (baseWidth) * v),
             static_cast<int> (static_cast<float> (baseHeight) * v));
}
