// Feeds arbitrary bytes to both ways state enters the plug-in: host state and preset
// data. Any crash, sanitizer report or non-finite output is a finding.

#include "TemplateEffectAudioProcessor.h"
#include "TestFolders.h"

#include <cmath>
#include <cstdlib>

namespace
{
TemplateEffectAudioProcessor* processor = nullptr;

juce::MemoryBlock wrapAsStateBlock (const uint8_t* data, size_t size)
{
    // The same bytes as the XML text of a well-formed block, to reach the parser.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (size));
    out.write (data, size);
    out.writeByte (0);
    return block;
}

void processAndCheck()
{
    juce::AudioBuffer<float> buffer (2, 32);
    for (int i = 0; i < 32; ++i)
        buffer.setSample (0, i, 0.5f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    TestFolders::useFreshHome ("oxal-fuzz-home");
    juce::MessageManager::getInstance();
    processor = new TemplateEffectAudioProcessor();
    processor->enableAllBuses();
    processor->prepareToPlay (48000.0, 32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;

    const int length = static_cast<int> (size);
    processor->setStateInformation (data, length);
    processAndCheck();
    processor->applyPresetData (data, length);
    processAndCheck();

    const auto wrapped = wrapAsStateBlock (data, size);
    processor->setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
    processAndCheck();
    processor->applyPresetData (wrapped.getData(), static_cast<int> (wrapped.getSize()));
    processAndCheck();
    return 0;
}
