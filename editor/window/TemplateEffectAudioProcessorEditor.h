#pragma once

#include "content/TemplateEditorComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>

class TemplateEffectAudioProcessor;

/** Clears each frame to black; the component tree is painted over it by the context. */
class MyGLRenderer : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Frames drawn so far: an editor with nothing moving draws none. */
    std::atomic<int> framesRendered{0};
};

/** The window's resize grip: invisible, it only shows the resize cursor. */
class MOLTResizeCorner : public juce::ResizableCornerComponent
{
public:
    MOLTResizeCorner (juce::Component* componentToResize,
                      juce::ComponentBoundsConstrainer* constrainer);
    void paint (juce::Graphics& g) override;
};

/** The plug-in's window. The content always keeps its 520 x 644 design size and is
    shown scaled; the scale lives in the state so a reopened editor keeps its size. A
    stored scale too large for the display opens as large as fits, and stays stored until
    the window is resized; a restored state's scale and tweak panel are shown at once. */
class TemplateEffectAudioProcessorEditor : public juce::AudioProcessorEditor,
                                           public juce::Timer,
                                           public juce::ValueTree::Listener
{
public:
    explicit TemplateEffectAudioProcessorEditor (TemplateEffectAudioProcessor& processor);
    ~TemplateEffectAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component& component) override;
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree,
                                   const juce::Identifier& property) override;
    /** The whole state was replaced (a host restore, a preset load), possibly on the
        host's thread; the window follows it on the message thread. */
    void valueTreeRedirected (juce::ValueTree& tree) override;

    TemplateEditorComponent& getContent() noexcept { return content; }
    juce::Component& getResizeCorner() noexcept { return resizeCorner; }
    const MyGLRenderer& getRenderer() const noexcept { return glRenderer; }

private:
    juce::ValueTree& stateTree();
    /** Sizes the window for the stored scale, lowered while the display cannot hold it. */
    void showStoredScale();
    /** The window's size at a scale of the design size. */
    juce::Point<int> sizeAt (float scale) const;
    float largestScaleThatFits (float scale) const;
    void followRestoredState();

    MyGLRenderer glRenderer;
    juce::OpenGLContext openGLContext;
    TemplateEffectAudioProcessor& audioProcessor;
    int baseWidth = 520;
    int baseHeight = 644;
    TemplateEditorComponent content;
    MOLTResizeCorner resizeCorner;
    // Set while the window itself takes a size lowered to fit the display: its layout
    // then leaves the stored scale alone.
    bool keepingStoredScale = false;
    // The stored scale the window shows lowered, or 0 when it shows the stored one.
    float loweredFrom = 0.0f;

    /** Hands a state replaced on any thread over to the message thread. */
    struct RestoreFollower : juce::AsyncUpdater
    {
        explicit RestoreFollower (TemplateEffectAudioProcessorEditor& e)
            : editor (e)
        {
        }
        void handleAsyncUpdate() override { editor.followRestoredState(); }
        TemplateEffectAudioProcessorEditor& editor;
    };
    RestoreFollower restoreFollower{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateEffectAudioProcessorEditor)
};
