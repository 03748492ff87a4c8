#include "EditorFixture.h"

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void play (TemplateEffectAudioProcessor& processor, float amplitude, int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value =
                amplitude * static_cast<float> (std::sin (0.03 * (block * blockSize + i)));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        processor.processBlock (buffer, midi);
    }
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Lets the window draw what it has to, however slow the display: until no frame came for
    a while, or at most a few seconds. */
void letFramesFinish (const MyGLRenderer& renderer)
{
    int quietSteps = 0;
    for (int step = 0; step < 50 && quietSteps < 3; ++step)
    {
        const int before = renderer.framesRendered;
        pump (100);
        quietSteps = renderer.framesRendered == before ? quietSteps + 1 : 0;
    }
}
} // namespace

// The meters change only when a block is played: between blocks the window shows a
// settled editor, and once it has drawn that, it draws nothing more.
TEST_F (EditorFixture, ASettledEditorDrawsNoFramesAndAChangingMeterDoes)
{
    processor->enableAllBuses();
    processor->prepareToPlay (sampleRate, blockSize);
    play (*processor, 0.0f, 4);
    openEditor();
    showOnDesktop();
    const auto& renderer = editor->getRenderer();
    letFramesFinish (renderer);

    const int settled = renderer.framesRendered;
    pump (500);
    EXPECT_EQ (renderer.framesRendered - settled, 0) << "frames drawn while nothing moved";

    const int beforeTone = renderer.framesRendered;
    play (*processor, 0.8f, 20);
    pump (300);
    EXPECT_GT (renderer.framesRendered - beforeTone, 0) << "no frame drawn for a moving meter";

    play (*processor, 0.0f, 4);
    letFramesFinish (renderer);
    const int quiet = renderer.framesRendered;
    pump (500);
    EXPECT_EQ (renderer.framesRendered - quiet, 0) << "frames drawn once silence settled";

    editor.reset();
    processor->releaseResources();
}
