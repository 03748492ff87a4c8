/*
 * Puts a plug-in's editor in a top-level window and plays audio through the plug-in on a thread of
 * its own. The window creates the editor when it is built, takes the editor's size and follows it
 * from then on, and tells the plug-in before deleting the editor. The player makes a drum and bass
 * loop block by block, calls the automation hook before each block and keeps to the pace of real
 * time. pumpMessages runs the message loop so that both sides' timers and posted jobs get to run.
 */
#include "EditorHosting.h"

#include <cmath>

namespace EditorHosting
{
Window::Window (juce::AudioPluginInstance& p)
    : plugin (p)
{
    editor.reset (plugin.createEditorIfNeeded());
    // A plug-in with no editor leaves the window empty and off the desktop; getEditor then returns
    // null.
    if (editor == nullptr)
        return;

    setOpaque (true);
    addAndMakeVisible (*editor);
    // Sized before addToDesktop, so the native window opens at the editor's size.
    setSize (editor->getWidth(), editor->getHeight());
    setTopLeftPosition (20, 20);
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
}

Window::~Window()
{
    if (editor != nullptr)
    {
        // The plug-in is told before the editor is deleted, so it can drop its pointer to the
        // editor first.
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

void Window::resizeFromHost (int width, int height)
{
    if (editor != nullptr)
        editor->setSize (width, height);
}

void Window::childBoundsChanged (juce::Component* child)
{
    // resizeFromHost changes only the editor; the window then follows through this call, whatever
    // size the editor settles on.
    if (child == editor.get())
        setSize (child->getWidth(), child->getHeight());
}

AudioPlayer::AudioPlayer (juce::AudioPluginInstance& p, double rate, int block)
    : juce::Thread ("audio")
    , plugin (p)
    , sampleRate (rate)
    , blockSize (block)
{
}

AudioPlayer::~AudioPlayer()
{
    // Waits up to four seconds for run to end; run checks threadShouldExit once per block.
    stopThread (4000);
}

void AudioPlayer::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    // At 48000 Hz this is 48000 * 60 / 120 / 2 = 12000 samples per eighth note.
    const double beat = sampleRate * 60.0 / 120.0 / 2.0; // eighth notes at 120 bpm
    long long sample = 0;
    const double blockSeconds = blockSize / sampleRate;
    auto nextBlockTime = juce::Time::getMillisecondCounterHiRes();

    while (!threadShouldExit())
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const double inBeat = std::fmod (static_cast<double> (sample), beat);
            // Eight steps per bar; the kick sounds on steps 0 and 4.
            const auto step = static_cast<long long> (static_cast<double> (sample) / beat) % 8;
            const double t = inBeat / sampleRate;
            const double kick = (step % 4 == 0)
                                    ? std::sin (2.0 * juce::MathConstants<double>::pi *
                                                (50.0 + 120.0 * std::exp (-t * 30.0)) * t) *
                                          std::exp (-t * 9.0)
                                    : 0.0;
            const double hat = (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 60.0) * 0.3;
            const double bass = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 *
                                                static_cast<double> (sample) / sampleRate);
            const auto value = static_cast<float> (0.8 * kick + hat + bass);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        if (automation)
            automation (plugin, blocksPlayed.load());

        plugin.processBlock (buffer, midi);
        ++blocksPlayed;

        // Real time, like a sound card would ask for it.
        nextBlockTime += blockSeconds * 1000.0;
        const auto wait = nextBlockTime - juce::Time::getMillisecondCounterHiRes();
        // Sleeps whole milliseconds only; when the loop has fallen behind it restarts the schedule
        // from now rather than rushing blocks out to catch up.
        if (wait > 0)
            juce::Thread::sleep (static_cast<int> (wait));
        else
            nextBlockTime = juce::Time::getMillisecondCounterHiRes();
    }
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace EditorHosting
