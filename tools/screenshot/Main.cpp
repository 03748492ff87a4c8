// Opens the built plug-in's editor the way a host does, with audio playing through it,
// and writes what the display shows at the default scale and at the largest one, then
// with the knob hovered, the tweak panel open and the plug-in bypassed. With --measure it
// also reports the CPU time each thread uses while the editor is open.

#include "CommandLine.h"
#include "EditorHost.h"
#include "HostedPlugin.h"
#include "Pictures.h"

#include <iostream>

namespace
{
struct Options
{
    juce::File plugin;
    juce::File outputFolder{juce::File::getCurrentWorkingDirectory()};
    double measureSeconds = 0.0;
    bool ok = true;
};

Options parse (int argc, char** argv)
{
    Options options;
    CommandLine line ({{"--plugin"}, {"--out"}, {"--measure"}});
    if (!line.parse (argc, argv))
    {
        std::cerr << line.error << std::endl;
        options.ok = false;
        return options;
    }

    options.plugin = line.file ("--plugin");
    if (line.has ("--out"))
        options.outputFolder = line.file ("--out");
    options.measureSeconds = line.value ("--measure").getDoubleValue();
    options.ok = options.plugin.exists();
    return options;
}

bool shoot (EditorHost::Window& window, const juce::File& file)
{
    // A few frames of audio and refresh ticks, so the visuals show the music.
    EditorHost::pumpMessages (1500);
    const auto image = EditorHost::capture (window);
    const bool written = Pictures::writePng (image, file);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << " ("
              << image.getWidth() << " x " << image.getHeight() << ")" << std::endl;
    return written;
}

/** The screen point of a point on the 520 x 644 design canvas of the editor. */
juce::Point<int> onCanvas (EditorHost::Window& window, float x, float y)
{
    const float scale = static_cast<float> (window.getHeight()) / 644.0f;
    return window.localPointToGlobal ((juce::Point<float> (x, y) * scale).roundToInt());
}

void click (juce::Point<int> screenPoint)
{
    EditorHost::movePointer (screenPoint);
    EditorHost::pumpMessages (100);
    EditorHost::setLeftButton (true);
    EditorHost::pumpMessages (50);
    EditorHost::setLeftButton (false);
    EditorHost::pumpMessages (100);
}

void measure (double seconds, const char* what)
{
    const auto before = EditorHost::threadCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EditorHost::pumpMessages (static_cast<int> (seconds * 1000.0));
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto after = EditorHost::threadCpuSeconds();

    std::cout << "CPU over " << juce::String (elapsed, 1) << " s, " << what << ":" << std::endl;
    for (const auto& name : after.getAllKeys())
    {
        const double used = after[name].getDoubleValue() - before[name].getDoubleValue();
        if (used > 0.0)
            std::cout << "  " << name << ": " << juce::String (100.0 * used / elapsed, 1)
                      << " % of one core" << std::endl;
    }
}

int run (const Options& options)
{
    juce::String error;
    auto plugin = HostedPlugin::load (options.plugin, 48000.0, 512, 2, error);
    if (plugin == nullptr)
    {
        std::cerr << error << std::endl;
        return 1;
    }

    // More compression than the default, so the rings and the glow have something to show.
    if (auto* amount = HostedPlugin::findParameter (*plugin, "minMaxId"))
        amount->setValueNotifyingHost (0.8f);

    EditorHost::AudioPlayer player (*plugin, 48000.0, 512);
    player.startThread (juce::Thread::Priority::highest);

    bool ok = true;
    {
        EditorHost::Window window (*plugin);
        if (window.getEditor() == nullptr)
        {
            std::cerr << "the plug-in has no editor" << std::endl;
            return 1;
        }

        const auto folder = options.outputFolder;
        folder.createDirectory();
        ok = shoot (window, folder.getChildFile ("oxal-editor-0.93.png")) && ok;
        if (options.measureSeconds > 0.0)
            measure (options.measureSeconds, "editor open at 483 x 598");

        window.resizeFromHost (780, 966);
        ok = shoot (window, folder.getChildFile ("oxal-editor-1.5.png")) && ok;
        if (options.measureSeconds > 0.0)
            measure (options.measureSeconds, "editor open at 780 x 966");

        // The knob sits at amount 80 %, mix 50 %: hovering it shows the read-outs.
        EditorHost::movePointer (
            onCanvas (window, 75.0f + 10.75f + 350.0f * 0.8f, 149.0f + 185.75f));
        ok = shoot (window, folder.getChildFile ("oxal-editor-1.5-knob-hovered.png")) && ok;

        click (onCanvas (window, 260.0f, 617.0f));
        ok = shoot (window, folder.getChildFile ("oxal-editor-1.5-tweak-panel.png")) && ok;
        if (options.measureSeconds > 0.0)
            measure (options.measureSeconds, "tweak panel open at 780 x 966");

        click (onCanvas (window, 82.0f, 30.0f));
        ok = shoot (window, folder.getChildFile ("oxal-editor-1.5-bypassed.png")) && ok;
        click (onCanvas (window, 260.0f, 200.0f));
    }

    player.stopThread (4000);
    plugin->releaseResources();
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto options = parse (argc, argv);
    if (!options.ok)
    {
        std::cerr << "usage: screenshot --plugin OXAL-2.vst3 [--out folder] [--measure seconds]"
                  << std::endl;
        return 2;
    }
    return run (options);
}
