// A stereo effect that does nothing, built with the same framework and settings as the
// plug-in: hosted by oxal_hosted_bench, it shows what the framework's hosting and VST3
// wrapper cost per block on their own, apart from anything the plug-in does.

#include "StubProcessor.h"

namespace
{
struct EmptyStereoEffect final : StubProcessor
{
    EmptyStereoEffect()
        : StubProcessor (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo())
                             .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EmptyStereoEffect();
}
