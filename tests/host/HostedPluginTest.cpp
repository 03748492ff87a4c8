/*
 * Checks the built plug-in, loaded as a host loads it, against the in-process
 * TemplateEffectAudioProcessor and the hostTable of published parameters. Tests cover what the
 * host reads on loading (description, MIDI, programs, parameter names, labels and defaults),
 * parameter texts in both directions, latency per oversampling factor, mono and stereo layouts,
 * sample-exact output against the in-process processor, and a state round trip that must also
 * survive random bytes. fillTestSignal gives every comparison the same deterministic input, with
 * the block offset keeping it continuous across blocks.
 */
#include "HostFixture.h"
#include "TemplateEffectAudioProcessor.h"
#include "Vst2Effect.h"

#include <algorithm>
#include <cmath>

using namespace ParameterCases;

namespace
{
// Channel c gets a sine whose frequency scales with c + 1; passing block × size as offset keeps
// phase and bursts continuous across blocks.
void fillTestSignal (juce::AudioBuffer<float>& buffer, int offset)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto n = static_cast<float> (offset + i);
            // Loud and quiet stretches alternate every 2400 samples: samples 0 to 2399 at 0.9,
            // 2400 to 4799 at 0.05, and so on.
            const float burst = (static_cast<int> (n) / 2400) % 2 == 0 ? 0.9f : 0.05f;
            buffer.setSample (c, i, burst * std::sin (0.031f * n * static_cast<float> (c + 1)));
        }
}

// The largest magnitude over all channels of the whole buffer.
float peak (const juce::AudioBuffer<float>& buffer)
{
    float p = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        p = juce::jmax (p, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return p;
}
} // namespace

using HostedPlugin_ = HostFixture;
OXAL_INSTANTIATE_FOR_BOTH_FORMATS (HostedPlugin_);

TEST_P (HostedPlugin_, IdentityAndParametersAsAHostSeesThem)
{
    juce::OwnedArray<juce::PluginDescription> types;
    HostedPlugin::formatFor (pluginFile())
        ->findAllTypesForFile (types, pluginFile().getFullPathName());
    // The file must describe exactly one plug-in type.
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "OXAL-2");
    EXPECT_EQ (types[0]->manufacturerName, "MOLT Audio");
    // A VST2 reports its version as one number, which hosts spell with four places.
    EXPECT_EQ (types[0]->version, isVst2() ? "1.0.1.0" : "1.0.1");
    // A VST2 can only say that it is an effect.
    EXPECT_EQ (types[0]->category, isVst2() ? "Effect" : "Fx|Dynamics");
    EXPECT_FALSE (types[0]->isInstrument);
    // Saved projects find the plug-in by its id (the VST3's is its class id's hash).
    EXPECT_EQ (types[0]->uniqueId, isVst2() ? 0x4f78346c /* Ox4l */ : -155359230);
    if (isVst2())
    {
        // The entry point that VST2 hosts look for first.
        juce::DynamicLibrary library (pluginFile().getFullPathName());
        EXPECT_NE (library.getFunction ("VSTPluginMain"), nullptr);
    }

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    // One program with no name; the VST3 layer publishes no program list for one program.
    EXPECT_EQ (plugin->getNumPrograms(), isVst2() ? 1 : 0);
    EXPECT_EQ (plugin->getProgramName (0), "");

    const auto& parameters = plugin->getParameters();
    // The host's parameter order must match hostTable entry for entry; the loop pairs them by
    // index.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (hostTable)));
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = hostTable[i];
        EXPECT_EQ (parameters[i]->getName (100), expected.name);
        EXPECT_EQ (parameters[i]->getLabel(), expected.label);
        // A VST2 host cannot ask for defaults: a fresh instance's values stand in for them.
        const float hostDefault =
            isVst2() ? parameters[i]->getValue() : parameters[i]->getDefaultValue();
        EXPECT_NEAR (hostDefault, expected.defaultNormalised, 1.0e-4f) << expected.id;
        // Looking a parameter up by its id must return the very object at index i, tying each id
        // to its position.
        EXPECT_EQ (&param (*plugin, expected.id), parameters[i]);
    }

    // The VST2 interface headers do not know a host's bypass message, so a VST2 host
    // bypasses the plug-in by itself and "host_bypass" stays an ordinary parameter there.
    if (!isVst2())
    {
        // Only the VST3 host exposes a bypass parameter of its own, checked here by its name.
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        EXPECT_EQ (plugin->getBypassParameter()->getName (100), "Host Bypass");
    }
}

TEST_P (HostedPlugin_, TextsTravelBothWaysThroughTheHost)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The in-process parameters give the normalised positions of unnormalised values.
    TemplateEffectAudioProcessor reference;
    auto& state = *reference.parameterManager.valueTreeState;

    for (const auto& c : textCases)
    {
        auto& local = *state.getParameter (c.id);
        auto& hosted = param (*plugin, c.id);
        // Cases marked normalised give a 0 to 1 position already; the others are plain values
        // converted with the in-process range.
        const float normalised = c.normalised ? c.value : local.convertTo0to1 (c.value);
        const auto expected = local.getText (normalised, 100);
        if (c.normalised)
        {
            // Only for normalised cases is the expected text given outright; for the others the
            // in-process text is the reference.
            EXPECT_EQ (expected, c.text) << c.id << " " << c.value;
        }

        // A VST3 host can ask for the text of any value; a VST2 host only for the current one.
        if (!isVst2())
        {
            EXPECT_EQ (hosted.getText (normalised, 100), expected) << c.id << " " << c.value;
        }
        // setValue changes the value without notifying the host, so the text read next is that of
        // the position just set.
        hosted.setValue (normalised);
        EXPECT_EQ (hosted.getCurrentValueAsText(), expected) << c.id << " " << c.value;
    }

    for (const auto& c : parseCases)
    {
        auto& hosted = param (*plugin, c.id);
        float normalised = 0.0f;
        if (isVst2())
        {
            // A VST2 host hands the text to the plug-in, which sets the parameter from it;
            // starting elsewhere shows a text that was ignored.
            hosted.setValue (0.5f);
            EXPECT_TRUE (Vst2Effect (*plugin).setParameterFromText (hostIndex (c.id), c.text));
            normalised = hosted.getValue();
        }
        else
        {
            normalised = hosted.getValueForText (c.text);
        }
        // Tolerance is 1e-3 of the value, but never less than 1e-3 absolute, so values near zero
        // still get some room.
        EXPECT_NEAR (state.getParameter (c.id)->convertFrom0to1 (normalised), c.value,
                     1.0e-3f * std::max (1.0f, std::abs (c.value)))
            << c.id << " '" << c.text << "'";
    }

    // Every text the host shows, handed back, lands on the value it shows.
    for (const auto& entry : hostTable)
    {
        auto& local = *state.getParameter (entry.id);
        auto& hosted = param (*plugin, entry.id);
        // The two ends and three positions in between of every published parameter.
        for (float normalised : {0.0f, 0.3f, 0.6f, 0.8f, 1.0f})
        {
            hosted.setValue (normalised);
            const auto text = hosted.getCurrentValueAsText();
            float readBack = 0.0f;
            if (isVst2())
            {
                hosted.setValue (0.5f);
                EXPECT_TRUE (Vst2Effect (*plugin).setParameterFromText (hostIndex (entry.id),
                                                                        text.toRawUTF8()));
                readBack = hosted.getValue();
            }
            else
            {
                readBack = hosted.getValueForText (text);
            }
            const float value = local.convertFrom0to1 (normalised);
            // A shown text is rounded, so the read-back value may differ by that parameter's text
            // resolution at this value plus a tiny relative and absolute slack.
            EXPECT_NEAR (local.convertFrom0to1 (readBack), value,
                         textResolution (entry.id, value) + 1.0e-5f * std::abs (value) + 1.0e-5f)
                << entry.id << " '" << text << "'";
        }
    }
}

TEST_P (HostedPlugin_, LatencyFollowsTheOversamplingFactor)
{
    // Host and in-process processor run at the same rate and block size so their latencies are
    // comparable.
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    TemplateEffectAudioProcessor reference;
    reference.enableAllBuses();
    reference.setRateAndBufferSizeDetails (48000.0, 512);
    reference.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::vector<int> latencies;
    // The last 0 switches oversampling off again, to check that the latency returns to zero.
    for (float factor : {0.0f, 0.5f, 1.0f, 0.0f})
    {
        param (*plugin, "oversampleId").setValueNotifyingHost (factor);
        reference.parameterManager.valueTreeState->getParameter ("oversampleId")
            ->setValueNotifyingHost (factor);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        buffer.clear();
        reference.processBlock (buffer, midi);

        // Both report a change of factor from the message thread.
        pumpMessages (100);
        const int expected = reference.getLatencySamples();
        // Waits up to about two seconds for the hosted latency to match the in-process value for
        // the same factor.
        EXPECT_TRUE (pumpUntil ([&] { return plugin->getLatencySamples() == expected; }))
            << "factor " << factor << ": " << plugin->getLatencySamples() << " not " << expected;
        if (isVst2())
        {
            // Other VST2 hosts read it from the effect, at the latest when they resume it.
            Vst2Effect effect (*plugin);
            EXPECT_EQ (effect.initialDelay(), expected) << "factor " << factor;
            effect.suspendAndResume();
            EXPECT_EQ (effect.initialDelay(), expected) << "factor " << factor;
        }
        latencies.push_back (expected);
    }

    // Factor 0 adds no latency, 0.5 some, 1.0 more than 0.5, and going back to 0 removes it again.
    EXPECT_EQ (latencies[0], 0);
    EXPECT_GT (latencies[1], 0);
    EXPECT_GT (latencies[2], latencies[1]);
    EXPECT_EQ (latencies[3], 0);
}

TEST_P (HostedPlugin_, StereoAndMonoLayoutsProcessAudio)
{
    for (int channels : {2, 1})
    {
        auto plugin = load (44100.0, 256, channels);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), channels);

        // minMaxId is set to its top so each layout processes with the same nonzero setting.
        param (*plugin, "minMaxId").setValueNotifyingHost (1.0f);
        juce::MidiBuffer midi;
        float inPeak = 0.0f, outPeak = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer (channels, 256);
            fillTestSignal (buffer, block * 256);
            inPeak = juce::jmax (inPeak, peak (buffer));
            plugin->processBlock (buffer, midi);
            outPeak = juce::jmax (outPeak, peak (buffer));
        }
        EXPECT_GT (outPeak, 0.01f) << channels;
        EXPECT_TRUE (std::isfinite (outPeak)) << channels;
    }

    // Any other layout is refused: the plug-in stays stereo.
    juce::String error;
    // Six channels: either the load fails or the instance falls back to two outputs.
    auto surround = HostedPlugin::load (pluginFile(), 48000.0, 512, 6, error);
    EXPECT_TRUE (surround == nullptr || surround->getTotalNumOutputChannels() == 2);
}

// The framework's hosts ask for it as a mono track feeding a stereo bus: both outputs carry
// what a mono instance gives.
TEST_P (HostedPlugin_, MonoInStereoOutCarriesTheMonoResultOnBothOutputs)
{
    auto plugin = load (44100.0, 256);
    auto mono = load (44100.0, 256, 1);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (mono, nullptr);
    // Resources are released before the layout change and the instance is prepared again with the
    // same rate and block size.
    plugin->releaseResources();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (44100.0, 256);
    for (auto* p : {plugin.get(), mono.get()})
    {
        param (*p, "minMaxId").setValueNotifyingHost (1.0f);
        param (*p, "oversampleId").setValueNotifyingHost (1.0f);
    }

    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 256), reference (1, 256);
        fillTestSignal (reference, block * 256);
        // The stereo buffer holds the one input on channel 0; channel 1 is cleared so only the
        // mono input feeds the plug-in.
        buffer.copyFrom (0, 0, reference, 0, 0, 256);
        buffer.clear (1, 0, 256);
        plugin->processBlock (buffer, midi);
        mono->processBlock (reference, midi);
        for (int i = 0; i < 256; ++i)
        {
            // Exact equality: both outputs must be sample for sample what the mono instance gives.
            ASSERT_EQ (buffer.getSample (0, i), reference.getSample (0, i)) << block << ":" << i;
            ASSERT_EQ (buffer.getSample (1, i), reference.getSample (0, i)) << block << ":" << i;
        }
    }
}

TEST_P (HostedPlugin_, OutputEqualsTheInProcessProcessor)
{
    struct Setting
    {
        const char* id;
        float normalised;
    };
    // The first, empty setting tests the defaults; the others combine oversampling factors with
    // various parameters.
    const std::vector<std::vector<Setting>> settings{
        {},
        {{"minMaxId", 0.9f},
         {"ratioId", 0.2f},
         {"harmonicId", 0.7f},
         {"transientBoostId", 0.5f},
         {"tiltId", 0.8f},
         {"outputId", 0.8f}},
        {{"oversampleId", 0.5f}, {"minMaxId", 0.7f}, {"dryWetId", 0.8f}, {"curveId", 1.0f}},
        {{"oversampleId", 1.0f},
         {"minMaxId", 0.8f},
         {"attackId", 0.0f},
         {"releaseId", 1.0f},
         {"loPreserveId", 0.6f},
         {"hiPreserveId", 0.3f}},
    };

    for (const auto& setting : settings)
    {
        auto plugin = load (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        TemplateEffectAudioProcessor reference;
        reference.enableAllBuses();
        reference.setRateAndBufferSizeDetails (48000.0, 256);
        reference.prepareToPlay (48000.0, 256);

        for (const auto& s : setting)
        {
            param (*plugin, s.id).setValueNotifyingHost (s.normalised);
            reference.parameterManager.valueTreeState->getParameter (s.id)->setValueNotifyingHost (
                s.normalised);
        }

        juce::MidiBuffer midi;
        double maxDifference = 0.0;
        for (int block = 0; block < 60; ++block)
        {
            juce::AudioBuffer<float> hosted (2, 256);
            fillTestSignal (hosted, block * 256);
            // The in-process processor gets a copy of the same input, so any difference comes from
            // processing alone.
            juce::AudioBuffer<float> local (hosted);
            plugin->processBlock (hosted, midi);
            reference.processBlock (local, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    maxDifference = std::max (
                        maxDifference, std::abs (static_cast<double> (hosted.getSample (c, i)) -
                                                 local.getSample (c, i)));
        }
        // The hosted output must match bit for bit; the pointer difference gives the index of the
        // failing setting.
        EXPECT_EQ (maxDifference, 0.0) << "setting #" << (&setting - settings.data());
    }
}

TEST_P (HostedPlugin_, StateRoundTripsThroughTheHost)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    // Includes "bypass" and "soloID", so the state must also carry switches that change the
    // processing.
    const std::pair<const char*, float> settings[] = {
        {"minMaxId", 0.8f}, {"ratioId", 0.25f}, {"oversampleId", 0.5f}, {"tiltId", 0.9f},
        {"outputId", 0.3f}, {"soloID", 1.0f},   {"bypass", 1.0f},
    };
    for (const auto& [id, v] : settings)
        param (*source, id).setValueNotifyingHost (v);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    // One block and the messages after it let the settings reach the plug-in before its state is
    // read.
    source->processBlock (buffer, midi);
    pumpMessages();

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages();

    // Every published parameter of the restored instance must match the source's value.
    for (const auto& entry : hostTable)
        EXPECT_NEAR (param (*restored, entry.id).getValue(), param (*source, entry.id).getValue(),
                     1.0e-6f)
            << entry.id;

    // Bytes that are not a state of this plug-in change nothing and crash nothing.
    juce::MemoryBlock garbage;
    // A fixed seed keeps the garbage the same on each run: 300 random-length prefixes of one byte
    // string, from 1 to 9 bytes each.
    juce::Random random (5);
    for (int i = 0; i < 300; ++i)
        garbage.append ("\xff\x00\x13VC2!<x>", static_cast<size_t> (random.nextInt (9) + 1));
    restored->setStateInformation (garbage.getData(), static_cast<int> (garbage.getSize()));
    pumpMessages();
    // minMaxId still holds the 0.8 from the earlier restore, so the garbage was ignored.
    EXPECT_NEAR (param (*restored, "minMaxId").getValue(), 0.8f, 1.0e-6f);
}
