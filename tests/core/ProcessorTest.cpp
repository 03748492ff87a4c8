/*
 * Drives TemplateEffectAudioProcessor as a host would, through ProcessorFixture. It checks the
 * identity queries, how each parameter callback writes the effect engine's fields once a block has
 * dispatched it, bypass, oversampling latency and when it is reported, presets, mono versus
 * stereo, host-bypass crossfade, odd host calls, many sample rates, and non-finite samples and
 * state. magnitudeDb reads a Biquad's gain from its coefficients, and timeConstantMs steps a copy
 * of an Envelope. fillSine and playSine feed blocks of a 220 Hz sine. Many tests run a second
 * processor on identical input and demand sample-exact equality, so any stray difference in state
 * fails at once.
 */
#include "ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// The filter's gain at a frequency, from its coefficients.
double magnitudeDb (const Biquad& filter, double hz)
{
    // Only the left channel's coefficients are read. H = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 +
    // a2 z^-2), so a0 is taken as 1.
    const auto& c = filter.left;
    // Angular frequency in radians per sample. At 0 Hz z1 is 1, and at 24000 Hz with a 48000 Hz
    // rate w is pi and z1 is -1, the two points the shelf checks use.
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / filter.sampleRate;
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}

// How long the envelope takes to cover all but e^-1 of a step up (or down).
double timeConstantMs (Envelope envelope, bool rising)
{
    // The gap to the target that counts as settled, derived from Vexor::logResidualTimeConstant.
    const double residual = std::exp (Vexor::logResidualTimeConstant);
    const double target = rising ? 1.0 : 0.0;
    // Caps the loop at ten seconds of samples, so an envelope that never settles still returns.
    const int limit = static_cast<int> (envelope.sampleRate * 10.0);
    // The envelope arrives by value, so the engine's own envelope is untouched. Starting from the
    // opposite end makes a rising step go from 0 to 1 and a falling one from 1 to 0.
    envelope.state = 1.0 - target;

    // The do-while counts at least one sample, and n is the number of samples until the gap falls
    // within the residual.
    int n = 0;
    do
        ++n;
    while (std::abs (target - envelope.process (target)) > residual && n < limit);

    // Samples become milliseconds. For example, n = 4800 at 48000 Hz gives 100 ms.
    return 1000.0 * n / envelope.sampleRate;
}
} // namespace

using Processor = ProcessorFixture;

TEST_F (Processor, IdentityTowardsTheHost)
{
    EXPECT_EQ (processor->getName(), "OXAL-2");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // A single program: setting another program or renaming it changes nothing.
    processor->setCurrentProgram (3);
    processor->changeProgramName (0, "x");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
}

TEST_F (Processor, FirstBlockBringsTheEngineInLineWithTheDefaults)
{
    prepare();
    // Kept so the test can confirm that the first block reuses the oversampler built by prepare.
    const auto* prepared = processor->oversampler;
    EXPECT_EQ (prepared->getOversamplingFactor(), 1u);
    EXPECT_DOUBLE_EQ (processor->effect.compressor.ratio, 12.0);

    // Zeroing the ratio by hand means that reading 12 after one block proves the first block
    // reapplies every default through the queued callbacks.
    processor->effect.compressor.ratio = 0.0;
    runBlock();

    const auto& e = processor->effect;
    // At 1x the first block neither rebuilds the oversampler nor reports latency.
    EXPECT_EQ (processor->oversampler, prepared);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_TRUE (e.active);
    EXPECT_FALSE (e.solo);
    EXPECT_DOUBLE_EQ (e.mix, 0.5);
    EXPECT_DOUBLE_EQ (e.amount, 0.5);
    EXPECT_DOUBLE_EQ (e.compressor.amount, 0.5);
    EXPECT_DOUBLE_EQ (e.compressor.ratio, 12.0);
    EXPECT_DOUBLE_EQ (e.compressor.attackMs, 23.0);
    EXPECT_DOUBLE_EQ (e.compressor.releaseMs, 80.0);
    EXPECT_DOUBLE_EQ (e.compressor.harmonics, 0.0);
    EXPECT_DOUBLE_EQ (e.compressor.harmonicsCompensation, 0.28);
    EXPECT_NEAR (e.compressor.autoGain, 0.62, 1.0e-12);
    EXPECT_NEAR (e.shapeLowShelf.gainDb, 2.97, 1.0e-12);
    EXPECT_NEAR (e.shapeHighShelf.gainDb, 2.97, 1.0e-12);
    EXPECT_EQ (e.compressor.tiltLowShelf.gainDb, 0.0);
    EXPECT_NEAR (e.compressor.loPreserveHighPass.frequency, 20.0, 1.0e-3);
    EXPECT_NEAR (e.compressor.hiPreserveLowPass.frequency, 20000.0, 1.0e-2);
    EXPECT_EQ (e.outputGain.gain, 1.0);
    EXPECT_FALSE (e.outputGain.mute);
}

TEST_F (Processor, CallbacksWriteTheirFields)
{
    prepare();
    runBlock();

    struct Case
    {
        const char* id;
        float value;
        std::function<void (const VexorEffect&)> check;
    };

    // Cases run in order on one processor, and each is checked after the block that dispatched it.
    const Case cases[] = {
        {"outputId", -32.0f,
         [] (auto& e)
         {
             // -32 dB mutes, yet the gain still holds 10^(-32/20) = 0.025119. At -31.9 there is no
             // mute and the gain is 10^(-31.9/20) = 0.025410.
             EXPECT_TRUE (e.outputGain.mute);
             EXPECT_NEAR (e.outputGain.gain, 0.025119, 1e-6);
         }},
        {"outputId", -31.9f,
         [] (auto& e)
         {
             EXPECT_FALSE (e.outputGain.mute);
             EXPECT_NEAR (e.outputGain.gain, 0.025410, 1e-6);
         }},
        {"outputId", 16.0f, [] (auto& e) { EXPECT_NEAR (e.outputGain.gain, 6.309573, 1e-6); }},
        {"outputId", 0.0f, [] (auto& e) { EXPECT_EQ (e.outputGain.gain, 1.0); }},
        {"autogainId", 0.0f, [] (auto& e) { EXPECT_NEAR (e.compressor.autoGain, 0.2, 1e-12); }},
        {"autogainId", 100.0f, [] (auto& e) { EXPECT_NEAR (e.compressor.autoGain, 0.9, 1e-12); }},
        {"transientBoostId", 100.0f,
         [] (auto& e)
         {
             // Full transient boost sets punch to 0.6 and lowers the wet gain to 10^(-5/20) =
             // 0.5623. Half sets 0.3 and 10^(-2.5/20) = 0.7499.
             EXPECT_NEAR (e.punch.amount, 0.6, 1e-12);
             EXPECT_NEAR (e.wetGain.target.load(), 0.5623413, 1e-7);
         }},
        {"transientBoostId", 50.0f,
         [] (auto& e)
         {
             EXPECT_NEAR (e.punch.amount, 0.3, 1e-12);
             EXPECT_NEAR (e.wetGain.target.load(), 0.7498942, 1e-7);
         }},
        {"transientBoostId", 0.0f,
         [] (auto& e)
         {
             EXPECT_EQ (e.punch.amount, 0.0);
             EXPECT_EQ (e.wetGain.target.load(), 1.0);
         }},
        {"ratioId", 12.7f,
         [] (auto& e) { EXPECT_DOUBLE_EQ (e.compressor.ratio, static_cast<double> (12.7f)); }},
        {"harmonicId", 40.0f, [] (auto& e) { EXPECT_DOUBLE_EQ (e.compressor.harmonics, 0.4); }},
        {"dryWetId", 30.0f, [] (auto& e) { EXPECT_DOUBLE_EQ (e.mix, 0.3); }},
        {"minMaxId", 80.0f,
         [] (auto& e)
         {
             EXPECT_DOUBLE_EQ (e.amount, 0.8);
             EXPECT_DOUBLE_EQ (e.compressor.amount, 0.8);
         }},
        {"soloID", 1.0f, [] (auto& e) { EXPECT_TRUE (e.solo); }},
    };

    for (const auto& c : cases)
    {
        setValue (c.id, c.value);
        runBlock();
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        c.check (processor->effect);
    }

    // The ratio mapping is not linear: normalised 0.5 gives 11, not the midpoint of the range.
    param ("ratioId").setValueNotifyingHost (0.5f);
    runBlock();
    EXPECT_DOUBLE_EQ (processor->effect.compressor.ratio, 11.0);
}

TEST_F (Processor, CallbacksRetuneTheFiltersAndTheEnvelope)
{
    prepare();
    runBlock();

    constexpr double nyquist = 24000.0;
    struct Case
    {
        const char* id;
        float value;
        std::function<void (const VexorEffect&)> check;
    };

    // The cases accumulate: the release case still sees the attack of 100 set by the case before
    // it.
    const Case cases[] = {
        {"attackId", 100.0f,
         [] (auto& e)
         {
             // A 0.05 ms tolerance is under three samples at 48000 Hz. The falling constant stays
             // at the default release of 80 ms.
             EXPECT_NEAR (timeConstantMs (e.compressor.grEnvelope, true), 100.0, 0.05);
             EXPECT_NEAR (timeConstantMs (e.compressor.grEnvelope, false), 80.0, 0.05);
         }},
        {"releaseId", 500.0f,
         [] (auto& e)
         {
             EXPECT_NEAR (timeConstantMs (e.compressor.grEnvelope, true), 100.0, 0.05);
             EXPECT_NEAR (timeConstantMs (e.compressor.grEnvelope, false), 500.0, 0.05);
         }},
        {"curveId", 100.0f,
         [] (auto& e)
         {
             // The shape shelves reach +9 dB at full curve, measured at DC and at Nyquist.
             EXPECT_NEAR (magnitudeDb (e.shapeLowShelf, 0.0), 9.0, 1e-6);
             EXPECT_NEAR (magnitudeDb (e.shapeHighShelf, nyquist), 9.0, 1e-6);
         }},
        {"curveId", 0.0f,
         [] (auto& e)
         {
             EXPECT_NEAR (magnitudeDb (e.shapeLowShelf, 0.0), 0.0, 1e-6);
             EXPECT_NEAR (magnitudeDb (e.shapeHighShelf, nyquist), 0.0, 1e-6);
         }},
        {"tiltId", 100.0f,
         [] (auto& e)
         {
             // Tilt raises one end and lowers the other by the same 9 dB. A negative tilt mirrors
             // it.
             EXPECT_NEAR (magnitudeDb (e.compressor.tiltLowShelf, 0.0), 9.0, 1e-6);
             EXPECT_NEAR (magnitudeDb (e.compressor.tiltHighShelf, nyquist), -9.0, 1e-6);
         }},
        {"tiltId", -100.0f,
         [] (auto& e)
         {
             EXPECT_NEAR (magnitudeDb (e.compressor.tiltLowShelf, 0.0), -9.0, 1e-6);
             EXPECT_NEAR (magnitudeDb (e.compressor.tiltHighShelf, nyquist), 9.0, 1e-6);
         }},
        // The pass filters are 3.5 dB down at their corner (a Q of 2/3).
        {"loPreserveId", 100.0f,
         [] (auto& e)
         { EXPECT_NEAR (magnitudeDb (e.compressor.loPreserveHighPass, 100.0), -3.52, 0.01); }},
        {"hiPreserveId", 5000.0f,
         [] (auto& e)
         { EXPECT_NEAR (magnitudeDb (e.compressor.hiPreserveLowPass, 5000.0), -3.52, 0.01); }},
    };

    for (const auto& c : cases)
    {
        setValue (c.id, c.value);
        runBlock();
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        c.check (processor->effect);
    }
}

TEST_F (Processor, EitherBypassAloneBypassesTheEngine)
{
    prepare();
    runBlock();

    // Each step sets both bypass parameters before a block. The engine is active only when both
    // are 0.
    const struct
    {
        float bypass, hostBypass;
        bool active;
    } steps[] = {
        {1, 0, false}, {0, 0, true}, {1, 1, false}, {0, 1, false}, {0, 0, true},
    };
    for (const auto& s : steps)
    {
        setValue ("bypass", s.bypass);
        setValue ("host_bypass", s.hostBypass);
        runBlock();
        EXPECT_EQ (processor->effect.active, s.active) << s.bypass << " " << s.hostBypass;
    }
}

// The latency a host reads right after prepare is already final, whichever way the factor
// came: the first block finds nothing to change.
TEST_F (Processor, LatencyIsFinalRightAfterPrepare)
{
    // A 4x state saved from a separate processor; oversampleId 2 selects 4x.
    juce::MemoryBlock state4x;
    {
        TemplateEffectAudioProcessor source;
        setParameterValue (source, "oversampleId", 2.0f);
        source.getStateInformation (state4x);
    }

    struct Case
    {
        const char* name;
        float factor; // -1: from the restored 4x state
        int channels;
        int latency;
    };
    const Case cases[] = {
        {"1x", 0.0f, 2, 0},
        {"2x", 1.0f, 2, 4},
        {"4x", 2.0f, 2, 6},
        {"mono 4x", 2.0f, 1, 6},
        {"restored 4x state", -1.0f, 2, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = std::make_unique<TemplateEffectAudioProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.channels));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.channels));
        // The layout must be accepted for both mono and stereo.
        ASSERT_TRUE (p->setBusesLayout (layout));
        // A negative factor marks the case that restores the saved state instead of setting the
        // parameter.
        if (c.factor < 0.0f)
            p->setStateInformation (state4x.getData(), static_cast<int> (state4x.getSize()));
        else
            setParameterValue (*p, "oversampleId", c.factor);
        p->prepareToPlay (48000.0, 256);
        // Latency is 0, 4 and 6 samples for 1x, 2x and 4x, the same for mono, and it must already
        // be right before any block.
        EXPECT_EQ (p->getLatencySamples(), c.latency);

        const auto* prepared = p->oversampler;
        juce::AudioBuffer<float> buffer (c.channels, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        // The first block keeps the oversampler prepare built and leaves the latency as it was.
        EXPECT_EQ (p->oversampler, prepared);
        EXPECT_EQ (p->getLatencySamples(), c.latency);
    }
}

// The audio thread switches the oversampler at once; the host, which reads the latency on
// the message thread, is told there.
TEST_F (Processor, AFactorChangeReportsItsLatencyOnTheMessageThread)
{
    prepare (48000.0, 256);
    runBlock (256);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    const auto latencyAfterMessages = [this]
    {
        // Pumps the message loop for up to 100 ms so that a latency change posted from the audio
        // thread gets delivered.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        return processor->getLatencySamples();
    };

    setValue ("oversampleId", 2.0f);
    runBlock (256);
    // The block switches to 4x at once, but the reported latency stays 0 until messages run.
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 4u);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_EQ (latencyAfterMessages(), 6);

    setValue ("oversampleId", 1.0f);
    runBlock (256);
    EXPECT_EQ (latencyAfterMessages(), 4);

    // Back and forth between two blocks: the factor at dispatch time is the one in use,
    // so the oversampler stays.
    auto* before = processor->oversampler;
    // Two writes between blocks: dispatch sees only the final 2x, which is already in use, so
    // nothing is rebuilt.
    setValue ("oversampleId", 2.0f);
    setValue ("oversampleId", 1.0f);
    runBlock (256);
    EXPECT_EQ (processor->oversampler, before);
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 2u);
    EXPECT_EQ (latencyAfterMessages(), 4);
}

// A preset keeps the oversampling factor in use; one saved at another factor must not
// restart the oversampler or clear the engine's filters, which would click.
TEST_F (Processor, APresetSavedAtAnotherFactorLeavesTheSoundAlone)
{
    // A twin prepared and set exactly like processor serves as the reference output.
    auto twin = std::make_unique<TemplateEffectAudioProcessor>();
    twin->enableAllBuses();
    twin->setRateAndBufferSizeDetails (48000.0, 256);
    twin->prepareToPlay (48000.0, 256);
    prepare (48000.0, 256);
    for (auto* p : {processor.get(), twin.get()})
    {
        setParameterValue (*p, "oversampleId", 1.0f);
        setParameterValue (*p, "minMaxId", 70.0f);
    }

    juce::MemoryBlock preset;
    processor->getStateInformation (preset);
    auto xml = juce::AudioProcessor::getXmlFromBinary (preset.getData(),
                                                       static_cast<int> (preset.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* factor = xml->getChildByAttribute ("id", "oversampleId");
    ASSERT_NE (factor, nullptr);
    // Rewrites the preset's factor to 4x while processor runs at 2x.
    factor->setAttribute ("value", 2.0);
    juce::AudioProcessor::copyXmlToBinary (*xml, preset);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256), twinBuffer (2, 256);
    const StereoOversampler* oversamplerBefore = nullptr;
    for (int block = 0; block < 20; ++block)
    {
        if (block == 8)
        {
            oversamplerBefore = processor->oversampler;
            // Loads the edited preset partway through playback; the twin never gets it.
            processor->applyPresetData (preset.getData(), static_cast<int> (preset.getSize()));
        }
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i,
                                  0.6f * std::sin (0.03f * static_cast<float> (block * 256 + i)));
        twinBuffer.makeCopyOf (buffer);
        processor->processBlock (buffer, midi);
        twin->processBlock (twinBuffer, midi);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (0, i), twinBuffer.getSample (0, i)) << block << ":" << i;
    }
    EXPECT_EQ (processor->oversampler, oversamplerBefore);
    // The oversampler object and its 2x factor survive the preset.
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 2u);
}

TEST_F (Processor, MonoIsProcessedLikeCentredStereo)
{
    auto stereo = std::make_unique<TemplateEffectAudioProcessor>();
    stereo->enableAllBuses();
    for (auto* p : {processor.get(), stereo.get()})
    {
        auto& amount = *p->parameterManager.valueTreeState->getParameter ("minMaxId");
        // Both processors get the same normalised amount, 0.9.
        amount.setValueNotifyingHost (0.9f);
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor->setBusesLayout (mono));

    processor->prepareToPlay (48000.0, 128);
    stereo->prepareToPlay (48000.0, 128);

    juce::MidiBuffer midi;
    // A fixed seed makes the amplitude modulation repeatable, so both processors see identical
    // samples.
    juce::Random random (7);
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> m (1, 128), s (2, 128);
        for (int i = 0; i < 128; ++i)
        {
            const float x = 0.8f * std::sin (0.05f * static_cast<float> (block * 128 + i)) *
                            (random.nextFloat() * 0.5f + 0.5f);
            m.setSample (0, i, x);
            s.setSample (0, i, x);
            s.setSample (1, i, x);
        }
        processor->processBlock (m, midi);
        stereo->processBlock (s, midi);

        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (m.getSample (0, i), s.getSample (0, i)) << block << ":" << i;
    }

    EXPECT_EQ (processor->effect.getGainReduction(), stereo->effect.getGainReduction());
    EXPECT_EQ (processor->effect.getLevel(), stereo->effect.getLevel());
    EXPECT_LT (processor->effect.getMaxValue (0), -1.0f);
    // A level above 0.1 shows the signal was not silent, so the equal meters mean something.
    EXPECT_GT (processor->effect.getLevel(), 0.1f);
}

TEST_F (Processor, HostBypassCrossfadesToTheDryInput)
{
    constexpr int blockSize = 480;
    prepare (48000.0, blockSize);
    // Full amount, full wet and -12 dB out make the processed output clearly differ from the
    // input.
    setValue ("minMaxId", 100.0f);
    setValue ("dryWetId", 100.0f);
    setValue ("outputId", -12.0f);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);
    int time = 0;
    float previous = 0.0f;
    float largestStep = 0.0f;

    // One block of a slow sine; returns the input as it was.
    const auto run = [&] (bool hostBypassed)
    {
        for (int i = 0; i < blockSize; ++i, ++time)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin (0.01f * static_cast<float> (time)));
        juce::AudioBuffer<float> dry (buffer);

        if (hostBypassed)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            // Tracks the largest sample-to-sample jump on channel 0 across block boundaries, via
            // previous.
            largestStep = std::max (largestStep, std::abs (buffer.getSample (0, i) - previous));
            previous = buffer.getSample (0, i);
        }
        return dry;
    };

    for (int block = 0; block < 10; ++block)
        run (false);
    const float wetGap = std::abs (buffer.getSample (0, blockSize - 1) -
                                   0.5f * std::sin (0.01f * static_cast<float> (time - 1)));
    // The processed signal must differ from the dry one by more than 0.1, or the fade checks below
    // would prove nothing.
    ASSERT_GT (wetGap, 0.1f);
    largestStep = 0.0f;

    setValue ("host_bypass", 1.0f);
    for (int block = 0; block < 15; ++block)
    {
        const auto dry = run (true);

        // The switch fades: the first samples still sound processed ...
        if (block == 0)
        {
            // The first bypassed sample must still carry more than half the processed difference,
            // so the switch is not instant.
            EXPECT_GT (std::abs (buffer.getSample (0, 0) - dry.getSample (0, 0)), 0.5f * wetGap);
        }

        // ... and once the fade is far below a float's resolution, the input passes.
        if (block >= 10)
        {
            // From block 10 on, 4800 samples or 0.1 s at 48000 Hz, the bypassed output must equal
            // the input exactly.
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (0, i), dry.getSample (0, i)) << block << ":" << i;
        }
    }

    // No jump on the way: the sine alone moves at most 0.005 per sample.
    EXPECT_LT (largestStep, 0.02f);
}

TEST_F (Processor, OddHostCallsDoNotCrash)
{
    // Processing before any prepare, blocks larger than announced, a zero block size.
    runBlock (700);
    prepare (44100.0, 32);
    // 1000 and 4097 samples exceed the prepared block size of 32. The 4097-sample block runs at
    // 4x.
    runBlock (1000);
    runBlock (1);
    setValue ("oversampleId", 2.0f);
    runBlock (4097);
    // A zero block size at prepare, followed by a 64-sample block and an empty block.
    prepare (96000.0, 0);
    runBlock (64);
    runBlock (0);

    juce::AudioBuffer<float> buffer (2, 300);
    // A DC offset on the left channel only; the right channel stays zero from construction.
    for (int i = 0; i < 300; ++i)
        buffer.setSample (0, i, 0.3f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

namespace
{
// One host block of a sine at 220 Hz and 0.3 on both channels, from sample `time` on.
void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, int64_t time)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // time is an absolute sample index, so consecutive blocks join without a phase jump.
        const double t = static_cast<double> (time + i) / sampleRate;
        const auto x =
            static_cast<float> (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, x);
    }
}

struct Outcome
{
    bool finite = true;
    // Over the last quarter of the run, when the glides have settled.
    float settledPeak = 0.0f;
};

Outcome playSine (TemplateEffectAudioProcessor& p, double sampleRate, double seconds)
{
    constexpr int blockSize = 512;
    // At 48000 Hz and 0.4 s the length is 19200 samples. Whole 512-sample blocks are always
    // processed, so the last block may run past the length.
    const auto length = static_cast<int64_t> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Outcome outcome;
    for (int64_t time = 0; time < length; time += blockSize)
    {
        fillSine (buffer, sampleRate, time);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float y = buffer.getSample (c, i);
                outcome.finite = outcome.finite && std::isfinite (y);
                // Only samples past three quarters of the length count towards the peak. At 48000
                // Hz and 0.4 s that is after sample 14400.
                if (time + i > length * 3 / 4)
                    outcome.settledPeak = std::max (outcome.settledPeak, std::abs (y));
            }
    }
    return outcome;
}
} // namespace

// The fixed filter corners (up to 20 kHz) lie above half of the lower rates. One instance
// goes through them all, as in a host whose rate changes.
TEST_F (Processor, EveryHostRateAndFactorGivesSaneOutput)
{
    struct Setting
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
    };
    const Setting settings[] = {
        {"defaults", {}},
        {"heavy",
         {{"minMaxId", 100.0f},
          {"curveId", 100.0f},
          {"tiltId", -100.0f},
          {"loPreserveId", 635.0f},
          {"harmonicId", 100.0f},
          {"transientBoostId", 100.0f},
          {"dryWetId", 100.0f}}},
    };
    const double rates[] = {8000.0,  11025.0, 16000.0, 22050.0,  24000.0,  32000.0, 44100.0,
                            48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 768000.0};

    for (const Setting& setting : settings)
    {
        // One processor per setting is re-prepared at each rate in turn, so it also lives through
        // rate changes.
        auto p = std::make_unique<TemplateEffectAudioProcessor>();
        p->enableAllBuses();
        for (const auto& [id, value] : setting.values)
            setParameterValue (*p, id, value);

        for (int factor = 0; factor < 3; ++factor)
        {
            setParameterValue (*p, "oversampleId", static_cast<float> (factor));
            std::vector<float> peaks;
            for (const double rate : rates)
            {
                SCOPED_TRACE (testing::Message()
                              << setting.name << ", " << rate << " Hz, factor " << factor);
                p->setRateAndBufferSizeDetails (rate, 512);
                p->prepareToPlay (rate, 512);
                const auto outcome = playSine (*p, rate, 0.4);
                EXPECT_TRUE (outcome.finite);
                peaks.push_back (outcome.settledPeak);
            }

            // A 220 Hz sine comes out at much the same level whatever the rate.
            const float reference = peaks[std::size_t (
                std::find (std::begin (rates), std::end (rates), 48000.0) - std::begin (rates))];
            ASSERT_GT (reference, 0.1f);
            for (size_t i = 0; i < peaks.size(); ++i)
                EXPECT_NEAR (juce::Decibels::gainToDecibels (peaks[i] / reference), 0.0f, 2.0f)
                    << setting.name << ", " << rates[i] << " Hz, factor " << factor;
        }
    }
}

namespace
{
// Prepares at 48000 Hz with 256-sample blocks, then sets the factor and an amount of 80. The
// values reach the engine on its first block, so two processors made here behave identically.
std::unique_ptr<TemplateEffectAudioProcessor> preparedProcessor (float factor)
{
    auto p = std::make_unique<TemplateEffectAudioProcessor>();
    p->enableAllBuses();
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    setParameterValue (*p, "oversampleId", factor);
    setParameterValue (*p, "minMaxId", 80.0f);
    return p;
}
} // namespace

// One non-finite sample would stay in the oversampler's and the engine's filters for good.
TEST_F (Processor, ANonFiniteInputSampleIsTakenAsSilenceAtEveryFactor)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float left, right;
    };
    const Case cases[] = {{inf, 0.1f}, {-inf, -inf}, {0.2f, nan}};

    for (int factor = 0; factor < 3; ++factor)
        for (const Case& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << c.left << ", " << c.right << " at factor " << factor);
            // A fresh pair for each case, so no state carries over between cases.
            auto poisoned = preparedProcessor (static_cast<float> (factor));
            auto clean = preparedProcessor (static_cast<float> (factor));

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (2, 256), cleanBuffer (2, 256);
            for (int block = 0; block < 40; ++block)
            {
                fillSine (buffer, 48000.0, block * 256);
                cleanBuffer.makeCopyOf (buffer);
                if (block == 5)
                {
                    buffer.setSample (0, 17, c.left);
                    buffer.setSample (1, 17, c.right);
                    // The clean twin gets 0 where the poisoned one gets a non-finite value and
                    // keeps any finite one. For {inf, 0.1}, clean gets {0, 0.1}.
                    cleanBuffer.setSample (0, 17, std::isfinite (c.left) ? c.left : 0.0f);
                    cleanBuffer.setSample (1, 17, std::isfinite (c.right) ? c.right : 0.0f);
                }
                poisoned->processBlock (buffer, midi);
                clean->processBlock (cleanBuffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_EQ (buffer.getSample (ch, i), cleanBuffer.getSample (ch, i))
                            << block << ":" << i;
            }
        }
}

// Should a non-finite number get into the engine some other way, a host's prepare or reset
// starts it afresh; a healthy engine keeps its state through both.
TEST_F (Processor, PrepareOrResetAfterNonFiniteStateStartsAfresh)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256), freshBuffer (2, 256);

    for (const bool viaReset : {false, true})
    {
        SCOPED_TRACE (viaReset ? "reset" : "prepare");
        auto used = preparedProcessor (1.0f);
        const auto restart = [&used, viaReset]
        {
            if (viaReset)
                used->reset();
            else
                used->prepareToPlay (48000.0, 256);
        };

        for (int block = 0; block < 20; ++block)
        {
            fillSine (buffer, 48000.0, block * 256);
            used->processBlock (buffer, midi);
        }
        const VexorEffect& e = used->effect;
        const double meterLevel = e.outputMeter.envelope.state;
        const double reduction = e.compressor.grEnvelope.state;
        restart();
        // With a healthy engine, prepare or reset must leave the meter and gain-reduction
        // envelopes where they were.
        EXPECT_EQ (e.outputMeter.envelope.state, meterLevel);
        EXPECT_EQ (e.compressor.grEnvelope.state, reduction);

        // Poisons two separate places: the gain-reduction envelope with NaN and a shelf filter's
        // y1 with infinity.
        used->effect.compressor.grEnvelope.state = nan;
        used->effect.shapeHighShelf.left.y1 = inf;
        restart();

        // After the restart, the poisoned processor must match a freshly prepared one sample for
        // sample, so every poisoned state was cleared.
        auto fresh = preparedProcessor (1.0f);
        for (int block = 0; block < 40; ++block)
        {
            fillSine (buffer, 48000.0, block * 256);
            freshBuffer.makeCopyOf (buffer);
            used->processBlock (buffer, midi);
            fresh->processBlock (freshBuffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), freshBuffer.getSample (ch, i))
                        << block << ":" << i;
        }
    }
}
