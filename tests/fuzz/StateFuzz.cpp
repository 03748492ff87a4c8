// Feeds arbitrary bytes to both ways state enters the plug-in: host state and preset
// data, and saves what was restored. Any crash, sanitizer report, non-finite output or
// saved state that the plug-in refuses to read back is a finding.

#include "FuzzReplay.h"
#include "StoredTreeLimits.h"
#include "TemplateEffectAudioProcessor.h"
#include "TestFolders.h"

#include <cmath>
#include <cstdlib>

namespace
{
TemplateEffectAudioProcessor* processor = nullptr;
juce::File home;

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

// What the host would save now, and a preset file of the same bytes, must be a state the
// plug-in reads back: its own reader, with its limits, takes it.
void saveAndCheck()
{
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    if (saved.getSize() > storedtree::maxBytes ||
        !processor->applyPresetData (saved.getData(), static_cast<int> (saved.getSize())))
        std::abort();

    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
}

void restoreAndCheck (const void* data, int size, bool asPreset)
{
    if (asPreset)
        processor->applyPresetData (data, size);
    else
        processor->setStateInformation (data, size);

    processAndCheck();
    saveAndCheck();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    home = TestFolders::useFreshHome ("oxal-fuzz-home");
    std::atexit ([] { home.deleteRecursively(); });
    juce::MessageManager::getInstance();
    processor = new TemplateEffectAudioProcessor();
    processor->enableAllBuses();
    processor->prepareToPlay (48000.0, 32);

    if (const auto result = FuzzReplay::runIfAsked (*argc, *argv))
    {
        delete processor;
        std::exit (*result);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;

    const int length = static_cast<int> (size);
    restoreAndCheck (data, length, false);
    restoreAndCheck (data, length, true);

    const auto wrapped = wrapAsStateBlock (data, size);
    const int wrappedLength = static_cast<int> (wrapped.getSize());
    restoreAndCheck (wrapped.getData(), wrappedLength, false);
    restoreAndCheck (wrapped.getData(), wrappedLength, true);
    return 0;
}
