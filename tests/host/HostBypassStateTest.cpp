// The host's bypass and the state a host saves: a VST2 host keeps its bypass apart from
// the chunk, a VST3 host shows it as a parameter of the state.

#include "HostFixture.h"
#include "Vst2Effect.h"

namespace
{
struct HostBypassState : HostFixture
{
    /** Bypasses the instance as its host does. */
    void hostBypass (juce::AudioPluginInstance& plugin, bool on) const
    {
        if (isVst2())
            Vst2Effect (plugin).setBypass (on);
        else if (auto* bypass = plugin.getBypassParameter())
            bypass->setValueNotifyingHost (on ? 1.0f : 0.0f);
        else
            ADD_FAILURE() << "the host sees no bypass parameter";
    }

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin) const
    {
        if (isVst2())
            return Vst2Effect (plugin).getChunk();

        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return block;
    }

    void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state) const
    {
        if (isVst2())
            Vst2Effect (plugin).setChunk (state.getData(),
                                          static_cast<juce::int64> (state.getSize()));
        else
            plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        settle (plugin);
    }

    /** The value the plug-in holds, as the host reads it. */
    float valueOf (juce::AudioPluginInstance& plugin, const char* id) const
    {
        return isVst2() ? Vst2Effect (plugin).getParameter (hostIndex (id))
                        : param (plugin, id).getValue();
    }

    /** A block and the messages after it, so that changes made by the host reach the
        plug-in and its answers reach the host. */
    static void settle (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        pumpMessages();
    }
};
} // namespace

OXAL_INSTANTIATE_FOR_BOTH_FORMATS (HostBypassState);

TEST_P (HostBypassState, AVst2ChunkLeavesTheBypassToTheHostAVst3StateCarriesIt)
{
    auto bypassedSource = load();
    auto activeSource = load();
    auto target = load();
    ASSERT_TRUE (bypassedSource != nullptr && activeSource != nullptr && target != nullptr);

    param (*bypassedSource, "minMaxId").setValueNotifyingHost (0.3f);
    hostBypass (*bypassedSource, true);
    settle (*bypassedSource);
    ASSERT_EQ (valueOf (*bypassedSource, "host_bypass"), 1.0f);
    const auto bypassedState = stateOf (*bypassedSource);
    param (*activeSource, "dryWetId").setValueNotifyingHost (0.8f);
    settle (*activeSource);
    const auto activeState = stateOf (*activeSource);

    // Into an active instance, then into one the host has bypassed.
    restore (*target, bypassedState);
    EXPECT_NEAR (valueOf (*target, "minMaxId"), 0.3f, 1.0e-6f);
    EXPECT_EQ (valueOf (*target, "host_bypass"), isVst2() ? 0.0f : 1.0f);

    hostBypass (*target, true);
    settle (*target);
    restore (*target, activeState);
    EXPECT_NEAR (valueOf (*target, "dryWetId"), 0.8f, 1.0e-6f);
    EXPECT_EQ (valueOf (*target, "host_bypass"), isVst2() ? 1.0f : 0.0f);
}
