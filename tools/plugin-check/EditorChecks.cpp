/*
 * Opens the hosted plug-in's editor in a window while an audio thread keeps processing blocks. It
 * checks the editor's size and, when asked, reads back the screen to judge whether anything was
 * drawn. The audio thread starts before the window is made. It is stopped only after the window is
 * destroyed and the pending messages are handled, so the editor is open only while processing
 * runs.
 */
#include "EditorChecks.h"

#include "CheckedPlugin.h"
#include "Pictures.h"
#include "ScreenCapture.h"

#include <map>

namespace PluginCheck
{
namespace
{
// The size the editor must report, in the framework's logical pixels.
constexpr int expectedEditorWidth = 483;
constexpr int expectedEditorHeight = 598;

/** The share of pixels that differ from the most common colour: near 0 for a blank window. */
double nonBackgroundShare (const ScreenCapture::Pixels& pixels)
{
    if (pixels.argb.empty())
        return 0.0;
    // Counts each colour, while mostCommon tracks the highest count seen so far, so one pass is
    // enough. For 100 pixels, 70 of them one colour, the share is 0.3.
    std::map<std::uint32_t, size_t> counts;
    size_t mostCommon = 0;
    for (auto p : pixels.argb)
        mostCommon = std::max (mostCommon, ++counts[p]);
    return 1.0 - static_cast<double> (mostCommon) / static_cast<double> (pixels.argb.size());
}

/** The window's pixels as the display shows them. */
ScreenCapture::Pixels captureScreen (juce::Component& window)
{
    // The window's bounds are logical, but the capture takes physical pixels, so the displays
    // convert them. On a display scaled by 2, a 483 wide window becomes 966 pixels.
    const auto area =
        juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());
    return ScreenCapture::capture (area.getX(), area.getY(), area.getWidth(), area.getHeight());
}
} // namespace

void checkEditor (juce::AudioPluginInstance& plugin, const juce::File& pngFile, bool readBack,
                  Checks& checks)
{
    EditorHosting::AudioPlayer audio (plugin, sampleRate, blockSize);
    audio.startThread (juce::Thread::Priority::highest);
    {
        EditorHosting::Window window (plugin);
        // A plug-in without an editor fails this check, and the size and picture checks are
        // skipped.
        if (!checks.check (window.getEditor() != nullptr, "editor created"))
            return;

        // Lets the message loop run, so the window can open and paint before it is measured.
        pumpMessages (2000);
        const auto* editor = window.getEditor();
        checks.check (editor->getWidth() == expectedEditorWidth &&
                          editor->getHeight() == expectedEditorHeight,
                      "editor size " + juce::String (editor->getWidth()) + "x" +
                          juce::String (editor->getHeight()) + " (expected " +
                          juce::String (expectedEditorWidth) + "x" +
                          juce::String (expectedEditorHeight) + "), " +
                          juce::String (audio.blocksPlayed.load()) + " blocks played meanwhile");

        if (readBack)
        {
            const auto pixels = captureScreen (window);
            const bool captured =
                !pixels.argb.empty() &&
                Pictures::writePng (Pictures::fromPixels (pixels, juce::Image::ARGB), pngFile);
            const auto share = nonBackgroundShare (pixels);
            // More than 20% of pixels must differ from the most common colour, so a window of
            // mostly one colour fails. A failed capture or PNG write fails the same check.
            checks.check (captured && share > 0.2,
                          "editor on screen: captured " + juce::String (pixels.width) + "x" +
                              juce::String (pixels.height) + " into " + pngFile.getFileName() +
                              ", " + juce::String (juce::roundToInt (100.0 * share)) +
                              "% of pixels differ from the most common colour (more than 20% "
                              "wanted)");
        }
        else
        {
            Checks::note ("editor's pixels not read back");
        }
    }
    // Messages left after the window closes are handled before the audio thread is stopped.
    pumpMessages (200);
    audio.stopThread (4000);
}
} // namespace PluginCheck
