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

    setResizable (true, false);
    showStoredScale();

    auto* constrainer = getConstrainer();
    const auto largest = sizeAt (maximumScale), smallest = sizeAt (minimumScale);
    constrainer->setMaximumSize (largest.x, largest.y);
    constrainer->setMinimumSize (smallest.x, smallest.y);
    constrainer->setFixedAspectRatio (
        static_cast<double> (static_cast<float> (baseWidth) / static_cast<float> (baseHeight)));

    openGLContext.setRenderer (&glRenderer);
    openGLContext.attachTo (*this);

    stateTree().addListener (this);
}

TemplateEffectAudioProcessorEditor::~TemplateEffectAudioProcessorEditor()
{
    stateTree().removeListener (this);
    restoreFollower.cancelPendingUpdate();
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
    if (!keepingStoredScale)
    {
        loweredFrom = 0.0f;
        stateTree().setProperty (scaleFactorPropertyId, static_cast<double> (s), nullptr);
    }
    content.setTransform (juce::AffineTransform::scale (s));
}

void TemplateEffectAudioProcessorEditor::showStoredScale()
{
    const float stored = storedScale (stateTree());
    const float shown = largestScaleThatFits (stored);
    loweredFrom = shown < stored ? stored : 0.0f;

    const juce::ScopedValueSetter<bool> keep (keepingStoredScale, shown < stored);
    const auto size = sizeAt (shown);
    setSize (size.x, size.y);
}

juce::Point<int> TemplateEffectAudioProcessorEditor::sizeAt (float scale) const
{
    // Single-precision products, truncated: a scale of 0.93 opens at 483 x 598.
    return {static_cast<int> (static_cast<float> (baseWidth) * scale),
            static_cast<int> (static_cast<float> (baseHeight) * scale)};
}

float TemplateEffectAudioProcessorEditor::largestScaleThatFits (float scale) const
{
    // The display the window is on, or before it is shown, the main one.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display =
        isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr || display->userArea.isEmpty())
        return scale;

    // A host may scale the window up; the area is measured in the window's own pixels.
    float hostScale = 1.0f;
    for (const auto* c = static_cast<const juce::Component*> (this); c != nullptr;
         c = c->getParentComponent())
        hostScale *= std::sqrt (std::abs (c->getTransform().getDeterminant()));
    const auto area = display->userArea.toFloat() / juce::jmax (hostScale, 0.01f);

    const auto fits = [&] (float s)
    {
        const auto size = sizeAt (s);
        return static_cast<float> (size.x) <= area.getWidth() &&
               static_cast<float> (size.y) <= area.getHeight();
    };

    auto s = juce::jmin (scale, area.getWidth() / static_cast<float> (baseWidth),
                         area.getHeight() / static_cast<float> (baseHeight));
    // The quotient may land a hair below a whole pixel, or its product a hair above one.
    for (int step = 0; step < 4; ++step)
    {
        const auto up = std::nextafter (s, scale);
        if (up <= s || !fits (up))
            break;
        s = up;
    }
    while (s > minimumScale && !fits (s))
        s = std::nextafter (s, 0.0f);

    // Never below the window's own limit, even on a display too small for that.
    return juce::jlimit (minimumScale, scale, s);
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

    // The window already shows this stored scale as large as the display allows.
    const float v = storedScale (tree);
    if (loweredFrom > 0.0f && v == loweredFrom)
        return;

    // The layout that follows writes the scale back, and that write resizes at most once more.
    const auto size = sizeAt (v);
    setSize (size.x, size.y);
}

void TemplateEffectAudioProcessorEditor::valueTreeRedirected (juce::ValueTree&)
{
    // Followed later even on the message thread: a preset load writes the kept scale and
    // panel back only after the swap.
    restoreFollower.triggerAsyncUpdate();
}

void TemplateEffectAudioProcessorEditor::followRestoredState()
{
    content.showStoredPanelState();
    showStoredScale();
}
