#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** What a host does around a plug-in's editor: a top-level window that holds it, audio
    playing on a thread of its own, and the window's pixels as the display shows them. */
namespace EditorHost
{
/** A top-level window holding the hosted editor, following the size the editor takes. */
class Window : public juce::Component
{
public:
    explicit Window (juce::AudioPluginInstance& plugin);
    ~Window() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** Asks the plug-in for a new size, as a host does when the user drags its frame. */
    void resizeFromHost (int width, int height);

    void childBoundsChanged (juce::Component* child) override;

private:
    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** Plays a loop of drums and bass through the plug-in on a thread of its own, the way a
    host's audio thread does, moving one parameter now and then as automation would. */
class AudioPlayer : public juce::Thread
{
public:
    AudioPlayer (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);
    ~AudioPlayer() override;

    void run() override;

    /** Called on the audio thread before every block, with the block's number. */
    std::function<void (juce::AudioPluginInstance&, int)> automation;

    std::atomic<int> blocksPlayed{0};

private:
    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
};

/** Lets both the host's and the plug-in's message handling run for a while. */
void pumpMessages (int milliseconds);

/** The window's pixels as the X server holds them (children, such as the plug-in's own
    OpenGL window, included); an invalid image when they cannot be read. */
juce::Image capture (juce::Component& topLevelWindow);

/** Moves the display's pointer to a screen position, as a person's mouse would. */
void movePointer (juce::Point<int> screenPosition);

/** Presses or releases the pointer's left button. */
void setLeftButton (bool pressed);

/** CPU time used so far by each thread of this process, by thread name, in seconds. */
juce::StringPairArray threadCpuSeconds();
} // namespace EditorHost
