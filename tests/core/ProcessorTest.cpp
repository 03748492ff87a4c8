#include "ProcessorFixture.h"

#include <cmath>

using Processor = ProcessorFixture;

TEST_F (Processor, IdentityTowardsTheHost)
{
    EXPECT_EQ (processor->getName(), "OXAL-2");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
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
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 2u);
    EXPECT_DOUBLE_EQ (processor->effect.compressor.ratio, 12.0);

    processor->effect.compressor.ratio = 0.0;
    runBlock();

    const auto& e = processor->effect;
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 1u);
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

    const Case cases[] = {
        {"outputId", -32.0f,
         [] (auto& e)
         {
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
        {"curveId", 0.0f,
         [] (auto& e)
         {
             EXPECT_EQ (e.shapeLowShelf.gainDb, 0.0);
             EXPECT_EQ (e.shapeHighShelf.gainDb, 0.0);
         }},
        {"curveId", 100.0f,
         [] (auto& e)
         {
             EXPECT_EQ (e.shapeLowShelf.gainDb, 9.0);
             EXPECT_EQ (e.shapeHighShelf.gainDb, 9.0);
         }},
        {"tiltId", 100.0f,
         [] (auto& e)
         {
             EXPECT_EQ (e.compressor.tiltLowShelf.gainDb, 9.0);
             EXPECT_EQ (e.compressor.tiltHighShelf.gainDb, -9.0);
         }},
        {"tiltId", -100.0f,
         [] (auto& e)
         {
             EXPECT_EQ (e.compressor.tiltLowShelf.gainDb, -9.0);
             EXPECT_EQ (e.compressor.tiltHighShelf.gainDb, 9.0);
         }},
        {"autogainId", 0.0f, [] (auto& e) { EXPECT_NEAR (e.compressor.autoGain, 0.2, 1e-12); }},
        {"autogainId", 100.0f, [] (auto& e) { EXPECT_NEAR (e.compressor.autoGain, 0.9, 1e-12); }},
        {"transientBoostId", 100.0f,
         [] (auto& e)
         {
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
        {"loPreserveId", 100.0f,
         [] (auto& e) { EXPECT_NEAR (e.compressor.loPreserveHighPass.frequency, 100.0, 1e-3); }},
        {"hiPreserveId", 5000.0f,
         [] (auto& e) { EXPECT_NEAR (e.compressor.hiPreserveLowPass.frequency, 5000.0, 1e-2); }},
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

    param ("ratioId").setValueNotifyingHost (0.5f);
    runBlock();
    EXPECT_DOUBLE_EQ (processor->effect.compressor.ratio, 11.0);
}

TEST_F (Processor, EitherBypassAloneBypassesTheEngine)
{
    prepare();
    runBlock();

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

TEST_F (Processor, OversamplingChangesLatencyWithinTheBlock)
{
    prepare (48000.0, 256);
    runBlock (256);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    setValue ("oversampleId", 2.0f);
    runBlock (256);
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 4u);
    const int latency4x = processor->getLatencySamples();
    EXPECT_GT (latency4x, 0);

    setValue ("oversampleId", 1.0f);
    runBlock (256);
    const int latency2x = processor->getLatencySamples();
    EXPECT_GT (latency2x, 0);
    EXPECT_LT (latency2x, latency4x);

    // Back and forth between two blocks: one rebuild, with the value at dispatch time.
    auto* before = processor->oversampler.get();
    setValue ("oversampleId", 2.0f);
    setValue ("oversampleId", 1.0f);
    runBlock (256);
    EXPECT_NE (processor->oversampler.get(), before);
    EXPECT_EQ (processor->oversampler->getOversamplingFactor(), 2u);
    EXPECT_EQ (processor->getLatencySamples(), latency2x);
}

TEST_F (Processor, MonoIsProcessedLikeCentredStereo)
{
    auto stereo = std::make_unique<TemplateEffectAudioProcessor>();
    stereo->enableAllBuses();
    for (auto* p : {processor.get(), stereo.get()})
    {
        auto& amount = *p->parameterManager.valueTreeState->getParameter ("minMaxId");
        amount.setValueNotifyingHost (0.9f);
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor->setBusesLayout (mono));

    processor->prepareToPlay (48000.0, 128);
    stereo->prepareToPlay (48000.0, 128);

    juce::MidiBuffer midi;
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
        if (block == 0)
        {
            auto& a = processor->effect;
            auto& b = stereo->effect;
            printf ("DBG2 %.17g %.17g %.17g %.17g %d %d\n", (double) a.mix - b.mix,
                    (double) a.amount - b.amount, a.compressor.amount - b.compressor.amount,
                    a.outputGain.gain - b.outputGain.gain, (int) a.solo, (int) b.solo);
            printf ("DBG %d %d %.17g %.17g %.17g %.17g %.17g %.17g\n",
                    (int) processor->oversampler->getOversamplingFactor(),
                    (int) stereo->oversampler->getOversamplingFactor(),
                    a.compressor.hiPreserveLowPass.frequency -
                        b.compressor.hiPreserveLowPass.frequency,
                    a.compressor.ratio - b.compressor.ratio,
                    a.compressor.attackMs - b.compressor.attackMs,
                    a.compressor.loPreserveHighPass.frequency -
                        b.compressor.loPreserveHighPass.frequency,
                    a.shapeLowShelf.gainDb - b.shapeLowShelf.gainDb,
                    a.compressor.autoGain - b.compressor.autoGain);
        }

        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (m.getSample (0, i), s.getSample (0, i)) << block << ":" << i;
    }

    EXPECT_EQ (processor->effect.getGainReduction(), stereo->effect.getGainReduction());
    EXPECT_EQ (processor->effect.getLevel(), stereo->effect.getLevel());
    EXPECT_LT (processor->effect.getMaxValue (0), -1.0f);
    EXPECT_GT (processor->effect.getLevel(), 0.1f);
}

TEST_F (Processor, HostBypassCrossfadesToTheDryInput)
{
    prepare (48000.0, 480);
    setValue ("minMaxId", 100.0f);
    setValue ("dryWetId", 100.0f);
    setValue ("host_bypass", 1.0f);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 480);
    for (int block = 0; block < 10; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.01f * static_cast<float> (i)));
        juce::AudioBuffer<float> dry (buffer);
        processor->processBlockBypassed (buffer, midi);
        if (block < 3)
            continue;

        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (buffer.getSample (0, i), dry.getSample (0, i));
    }
}

TEST_F (Processor, OddHostCallsDoNotCrash)
{
    // Processing before any prepare, blocks larger than announced, a zero block size.
    runBlock (700);
    prepare (44100.0, 32);
    runBlock (1000);
    runBlock (1);
    setValue ("oversampleId", 2.0f);
    runBlock (4097);
    prepare (96000.0, 0);
    runBlock (64);
    runBlock (0);

    juce::AudioBuffer<float> buffer (2, 300);
    for (int i = 0; i < 300; ++i)
        buffer.setSample (0, i, 0.3f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}
