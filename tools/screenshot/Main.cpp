// Opens the built plug-in's editor the way a host does, with audio playing through it,
// and writes what the display shows at the default scale and at the largest one.
// With --measure it also reports the CPU time the message thread and the OpenGL render
// thread use while the editor is open.

#include "EditorHost.h"
#include "HostedPlugin.h"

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

Options parse (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (arg == "--plugin")
            options.plugin = juce::File (next());
        else if (arg == "--out")
            options.outputFolder = juce::File (next());
        else if (arg == "--measure")
            options.measureSeconds = next().getDoubleValue();
        else
            options.ok = false;
    }
    options.ok = options.ok && options.plugin.exists();
    return options;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
        return false;
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

bool shoot (EditorHost::Window& window, const juce::File& file)
{
    // A few frames of audio and refresh ticks, so the visuals show the music.
    EditorHost::pumpMessages (1500);
    const auto image = EditorHost::capture (window);
    const bool written = writePng (image, file);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << " ("
              << image.getWidth() << " x " << image.getHeight() << ")" << std::endl;
    return written;
}

void measure (double seconds)
{
    const auto before = EditorHost::threadCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EditorHost::pumpMessages (static_cast<int> (seconds * 1000.0));
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto after = EditorHost::threadCpuSeconds();

    std::cout << "CPU over " << juce::String (elapsed, 1)
              << " s with the editor open:" << std::endl;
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

        options.outputFolder.createDirectory();
        ok = shoot (window, options.outputFolder.getChildFile ("oxal-editor-0.93.png")) && ok;

        if (options.measureSeconds > 0.0)
            measure (options.measureSeconds);

        window.resizeFromHost (780, 966);
        ok = shoot (window, options.outputFolder.getChildFile ("oxal-editor-1.5.png")) && ok;
    }

    player.stopThread (4000);
    plugin->releaseResources();
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto options = parse (args);
    if (!options.ok)
    {
        std::cerr << "usage: screenshot --plugin OXAL-2.vst3 [--out folder] [--measure seconds]"
                  << std::endl;
        return 2;
    }
    return run (options);
}
