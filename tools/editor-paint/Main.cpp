// Paints the plug-in's editor with the framework's software renderer, in process: the
// same drawing code the OpenGL window shows, with its fonts, pictures and animations.
// Compared with another platform's painting, it shows that both draw the same editor.

#include "TemplateEffectAudioProcessor.h"

#include "CommandLine.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Text edges may be smoothed a little differently; a missing or moved shape changes far more.
constexpr int channelTolerance = 32;
constexpr double differingShareLimit = 0.002;

/** Plays a few blocks of a loud tone, so the meters and the gain-reduction rings have
    something to show. */
void playTone (TemplateEffectAudioProcessor& processor)
{
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int sample = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const auto value =
                0.7f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                     sample / sampleRate));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        processor.processBlock (buffer, midi);
    }
}

juce::Image paint (TemplateEffectAudioProcessor& processor, bool panelOpen)
{
    processor.parameterManager.valueTreeState->state.setProperty ("adv_panel", panelOpen, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return {};

    // Timers refresh the read-outs and visuals; animations draw their frames.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor.reset();
    return image;
}

/** The share of pixels whose colour differs by more than the tolerance in any channel;
    -1 when the pictures differ in size. */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || a.getBounds() != b.getBounds())
        return -1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const auto most = std::max ({std::abs (p.getRed() - q.getRed()),
                                         std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue())});
            differing += most > channelTolerance ? 1 : 0;
        }
    return differing / static_cast<double> (a.getWidth() * a.getHeight());
}

/** The share of pixels brighter than near-black: a blank editor has none. */
double litShare (const juce::Image& image)
{
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.08f ? 1 : 0;
    return image.isValid() ? lit / static_cast<double> (image.getWidth() * image.getHeight()) : 0.0;
}

int run (const juce::File& folder, const juce::File& referenceFolder)
{
    int failed = 0;
    const auto check = [&failed] (bool passed, const juce::String& what)
    {
        std::cout << (passed ? "PASS  " : "FAIL  ") << what << std::endl;
        failed += passed ? 0 : 1;
    };

    folder.createDirectory();
    TemplateEffectAudioProcessor processor;
    playTone (processor);

    for (const bool panelOpen : {false, true})
    {
        const auto name = juce::String (panelOpen ? "editor-tweak-panel.png" : "editor.png");
        const auto image = paint (processor, panelOpen);
        const auto lit = litShare (image);
        check (image.isValid() && lit > 0.2 &&
                   Pictures::writePng (image, folder.getChildFile (name)),
               "painted " + name + " " + juce::String (image.getWidth()) + "x" +
                   juce::String (image.getHeight()) + ", " +
                   juce::String (juce::roundToInt (100.0 * lit)) + "% of it lit");

        if (referenceFolder == juce::File())
            continue;
        const auto reference =
            juce::ImageFileFormat::loadFrom (referenceFolder.getChildFile (name));
        const auto share = differingShare (image, reference);
        check (share >= 0.0 && share <= differingShareLimit,
               name + " against the reference: " + juce::String (100.0 * share, 3) +
                   "% of pixels differ (at most " + juce::String (100.0 * differingShareLimit, 1) +
                   "% allowed)");
    }

    processor.releaseResources();
    return failed == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    CommandLine line ({{"--out"}, {"--reference"}});
    if (!line.parse (argc, argv) || !line.has ("--out"))
    {
        std::cerr << (line.error.isNotEmpty() ? line.error : "--out is required") << "\n"
                  << "usage: editor-paint --out DIR [--reference DIR]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    return run (line.file ("--out"), line.file ("--reference"));
}
