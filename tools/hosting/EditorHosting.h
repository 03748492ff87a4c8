#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** What a host does around a hosted plug-in's editor, on any platform: a top-level window
    that holds it and audio playing on a thread of its own. */
namespace EditorHosting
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
} // namespace EditorHosting
