/*
 * Loads a plug-in file into this process as a hosted instance and finds its parameters. formatFor
 * chooses VST3 for a .vst3 path and VST for everything else; load uses that format to list the
 * types in the file, makes an instance of the first one, gives it the same layout for its single
 * input and output bus and prepares it to play. findParameter matches a text id against the id
 * each parameter publishes, against the number the framework derives from that id, or against the
 * parameter's name, and parameterId reads the published id.
 */
#include "HostedPlugin.h"

namespace
{
/** The framework's Windows host opens a VST3's module file only, not the bundle around it. */
juce::File moduleToOpen (const juce::File& pluginFile)
{
#if JUCE_WINDOWS
    // For example, X.vst3 opens as X.vst3/Contents/x86_64-win/X.vst3.
    if (pluginFile.isDirectory() && pluginFile.hasFileExtension ("vst3"))
        return pluginFile.getChildFile ("Contents/x86_64-win")
            .getChildFile (pluginFile.getFileName());
#endif
    return pluginFile;
}
} // namespace

namespace HostedPlugin
{
std::unique_ptr<juce::AudioPluginFormat> formatFor (const juce::File& pluginFile)
{
    if (pluginFile.hasFileExtension ("vst3"))
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::VSTPluginFormat>();
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& pluginFile, double sampleRate,
                                                 int blockSize, int numChannels,
                                                 juce::String& error)
{
    const auto format = formatFor (pluginFile);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, moduleToOpen (pluginFile).getFullPathName());

    // An empty list covers both a file the format cannot read and one that holds no plug-in.
    if (types.isEmpty())
    {
        error = "no plug-in found in " + pluginFile.getFullPathName();
        return nullptr;
    }

    // Only the first type found is used; on failure the framework fills in error.
    auto instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;

    // For example, 2 channels gives a stereo set.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (!instance->setBusesLayout (layout))
    {
        error = "the plug-in refused a " + juce::String (numChannels) + "-channel layout";
        return nullptr;
    }

    // Rate and block size are set before prepareToPlay, so the plug-in prepares with them already
    // known.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::String parameterId (juce::AudioProcessorParameter& parameter)
{
    // Empty for any parameter that is not a hosted one, which then can match only by name.
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    return {};
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                              const juce::String& id)
{
    // A VST3 built with the framework publishes the hash of each text id as its
    // numeric id (top bit cleared for hosts that need positive ids).
    const auto hashedId = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);

    for (auto* parameter : plugin.getParameters())
    {
        const auto published = parameterId (*parameter);
        // The first parameter to match in any of the three ways wins; names are compared over at
        // most 1024 characters.
        if (published == id || published == hashedId || parameter->getName (1024) == id)
            return parameter;
    }

    return nullptr;
}
} // namespace HostedPlugin
