#include "TemplateEffectAudioProcessor.h"

#include "AppDataLocation.h"
#include "StateKeys.h"

#include <cmath>

namespace
{
juce::File settingsFileLocation()
{
    return getSharedAppDataFile ("MOLT Audio/settings/OXAL-2/settings.pref");
}

// Input within VexorEffect::inputLimit leaves the engine below 3e9 (the dry path up to 3.9
// times the limit, the wet one within its make-up, shape and punch), and the oversampler's
// filters raise no input more than about 10 times over.
constexpr float oversamplerStateLimit = 1e15f;
} // namespace

TemplateEffectAudioProcessor::TemplateEffectAudioProcessor()
    : helpPropertyId (statekeys::help)
    , preferences (settingsFileLocation())
    , stateType ("OXAL_2")
{
    fillSpecs();

    juce::Array<ParamSpec> hostOrder{
        bypassSpec,     hostBypassSpec, amountSpec,   dryWetSpec, oversampleSpec,    ratioSpec,
        harmonicSpec,   attackSpec,     releaseSpec,  curveSpec,  tiltSpec,          loPreserveSpec,
        hiPreserveSpec, outputSpec,     autogainSpec, soloSpec,   transientBoostSpec};
    parameterManager.createLayout (hostOrder, *this, stateType);
    hostBypassParameter = parameterManager.valueTreeState->getParameter (hostBypassSpec.id);

    const auto savedDefault = preferences.getChildWithName (juce::Identifier (stateType));
    if (savedDefault.isValid())
        loadDefaultState();
    else
        preferences.tree.appendChild (parameterManager.valueTreeState->copyState(), nullptr);

    makeOversamplers (2);
    useOversampler (1);

    presetManager = std::make_unique<PresetManager> (
        *this, *parameterManager.valueTreeState, getPresetFolder(), ".molt", presetScannerThread);
    presetManager->setPresetLoader ([this] (const void* data, int size)
                                    { return applyPresetData (data, size); });

    // A background scan: the old scale's 2 of 10 is the framework's low priority now.
    presetScannerThread.startThread (juce::Thread::Priority::low);

    startTimer (20);
}

TemplateEffectAudioProcessor::~TemplateEffectAudioProcessor()
{
    stopTimer();
    presetScannerThread.removeAllClients();
    presetScannerThread.stopThread (1000);
}

const juce::String TemplateEffectAudioProcessor::getName() const
{
    return "OXAL-2";
}

void TemplateEffectAudioProcessor::makeOversamplers (int numChannels)
{
    oversamplerChannels = juce::jmax (1, numChannels);
    preparedBlockSize = 0;
    for (int factorExponent = 0; factorExponent < 3; ++factorExponent)
    {
        const auto index = static_cast<size_t> (factorExponent);
        oversamplers[index] =
            std::make_unique<StereoOversampler> (oversamplerChannels, factorExponent);
        dryOversamplers[index] =
            std::make_unique<StereoOversampler> (oversamplerChannels, factorExponent);
    }
}

void TemplateEffectAudioProcessor::useOversampler (int factorExponent)
{
    oversamplerFactorExponent = juce::jlimit (0, 2, factorExponent);
    oversampler = oversamplers[static_cast<size_t> (oversamplerFactorExponent)].get();
    dryOversampler = dryOversamplers[static_cast<size_t> (oversamplerFactorExponent)].get();
    dryPathLive = false;
}

void TemplateEffectAudioProcessor::prepareToPlay (double sampleRate,
                                                  int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    currentBlockSize = maximumExpectedSamplesPerBlock;

    // A host may change the channel layout between prepares; the oversamplers must
    // have a buffer for every channel they are handed.
    if (oversamplerChannels != juce::jmax (1, getTotalNumOutputChannels()))
        makeOversamplers (getTotalNumOutputChannels());

    const int blockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    for (auto& o : oversamplers)
        o->prepare (blockSize);
    for (auto& o : dryOversamplers)
        o->prepare (blockSize);
    dryBuffer.setSize (oversamplerChannels, blockSize);
    recentInput.setSize (oversamplerChannels, recentInputLength);
    recentInput.clear();
    recentInputEnd = 0;
    preparedBlockSize = blockSize;

    // The factor the parameter holds now, restored state or saved default included, so
    // that the latency the host reads next is already the one it will keep.
    useOversampler (static_cast<int> (parameterManager.getParameterValue (oversampleSpec.id)));
    const int latency = juce::roundToInt (oversampler->getLatencyInSamples());
    latencyToReport.store (latency);
    setLatencySamples (latency);

    prepareEngine();
}

void TemplateEffectAudioProcessor::timerCallback()
{
    if (const int latency = latencyToReport.load(); latency >= 0)
        setLatencySamples (latency);
}

void TemplateEffectAudioProcessor::prepareEngine()
{
    // A state pushed out of range (a non-finite number never leaves) starts afresh. Any
    // other state carries on, as it always has.
    if (!effect.hasStateInRange())
    {
        // The output gain's glide is kept: a new one starts at 0 dB, which would open a muted
        // or lowered output for 20 ms.
        const auto outputGlide = effect.outputGain.smoother;
        effect.reset();
        if (std::isfinite (outputGlide.current) && std::isfinite (outputGlide.previous))
            effect.outputGain.smoother = outputGlide;
    }

    const double rate = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
    effect.prepare (static_cast<double> (oversampler->getOversamplingFactor()) * rate);
    effect.prepareOutput (rate);
}

void TemplateEffectAudioProcessor::releaseResources() {}

void TemplateEffectAudioProcessor::reset()
{
    if (effect.hasStateInRange())
        return;

    oversampler->reset();
    dryPathLive = false;
    prepareEngine();
}

void TemplateEffectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                                 juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    parameterManager.dispatchPendingChanges();

    // One input feeding more outputs, as a host may ask for: the engine takes the mono
    // input, and every output carries its result.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
    {
        juce::AudioBuffer<float> mono (buffer.getArrayOfWritePointers(), 1, buffer.getNumSamples());
        processChannels (mono);
        for (int c = 1; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (c),
                                               buffer.getReadPointer (0), buffer.getNumSamples());
        return;
    }

    processChannels (buffer);
}

void TemplateEffectAudioProcessor::processChannels (juce::AudioBuffer<float>& buffer)
{
    // Unprepared, or more channels than the oversampler was built for: pass through.
    if (preparedBlockSize == 0 || buffer.getNumChannels() > oversamplerChannels)
        return;

    // Blocks larger than announced are processed in pieces the oversampler can hold.
    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
        processChunk (buffer, start,
                      juce::jmin (preparedBlockSize, buffer.getNumSamples() - start));
}

void TemplateEffectAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample,
                                                 int numSamples)
{
    juce::dsp::AudioBlock<float> hostBlock (buffer);
    auto block =
        hostBlock.getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples));

    // A non-finite sample would stay in the oversampler's filters for good: it is silence.
    // One near the largest float would overflow them: it is kept within the engine's limit.
    constexpr auto limit = static_cast<float> (VexorEffect::inputLimit);
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        float* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float x = samples[i];
            samples[i] =
                std::abs (x) <= limit ? x : (std::isfinite (x) ? std::copysign (limit, x) : 0.0f);
        }
    }

    // A bypass fade mixes the finished output with the input as it would leave the
    // oversampler unprocessed: never louder than the louder of the two.
    const bool withDry = effect.needsDryInput();
    if (!withDry)
        dryPathLive = false;
    else if (!dryPathLive)
        startDryPath (block);
    rememberInput (block);

    // Each engine stage takes the whole run at once; the right channel takes part only when
    // there are exactly two. The oversampler hands back every channel it was made for, and
    // one the block lacks only holds earlier samples.
    auto upsampled = oversampler->processSamplesUp (block);
    auto dry =
        juce::dsp::AudioBlock<float> (dryBuffer).getSubBlock (0, static_cast<size_t> (numSamples));
    if (withDry)
    {
        // At 1x the up-sampled run is the block itself, about to be processed in place.
        auto dryRun = dryOversampler->getUpsampledRun (static_cast<size_t> (numSamples));
        if (dryRun.getNumChannels() == 0)
            dryRun = dry;
        dryRun.getSubsetChannelBlock (0, upsampled.getNumChannels()).copyFrom (upsampled);
    }
    const auto upChannels =
        static_cast<int> (juce::jmin (upsampled.getNumChannels(), block.getNumChannels()));
    if (upChannels > 0)
        effect.processSamples (upsampled.getChannelPointer (0),
                               upChannels == 2 ? upsampled.getChannelPointer (1) : nullptr,
                               upsampled.getNumSamples(), upChannels);

    oversampler->processSamplesDown (block);
    auto dryChannels = dry.getSubsetChannelBlock (0, block.getNumChannels());
    if (withDry)
        dryOversampler->processSamplesDown (dryChannels);

    const int numChannels = buffer.getNumChannels();
    if (numChannels > 0)
        effect.processOutputSamples (
            buffer.getWritePointer (0, startSample),
            numChannels == 2 ? buffer.getWritePointer (1, startSample) : nullptr,
            static_cast<size_t> (numSamples), numChannels,
            withDry ? dryChannels.getChannelPointer (0) : nullptr,
            withDry && numChannels == 2 ? dryChannels.getChannelPointer (1) : nullptr);

    // Come to rest on bypass: the oversampler in use goes on from the dry side's state, as
    // it now takes the unprocessed input.
    if (withDry && effect.bypassHasSettled())
    {
        oversampler->copyDownStateFrom (*dryOversampler);
        dryPathLive = false;
    }

    // Filters retuned faster than they can follow (audio-rate automation) can push the
    // engine's state beyond anything an input could, on to infinity, where it stays: silent
    // or uncompressed for good. It starts afresh from the dry signal instead, and an
    // oversampler that an engine gone wrong has fed beyond its range is cleared.
    if (!effect.hasStateInRange())
        prepareEngine();
    if (!oversampler->hasStateBelow (oversamplerStateLimit))
        oversampler->reset();
}

void TemplateEffectAudioProcessor::startDryPath (const juce::dsp::AudioBlock<float>& block)
{
    dryPathLive = true;

    // Resting on bypass, the oversampler in use has taken the unprocessed input all along.
    if (effect.bypassHasSettled())
    {
        dryOversampler->copyDownStateFrom (*oversampler);
        return;
    }

    // Otherwise the dry side catches up on the latest input, from where its filters have
    // forgotten what came before, or from where the oversampler in use started afresh (a
    // factor change): the two sides then hand back the same input alike.
    dryOversampler->reset();
    if (dryOversampler->getOversamplingFactor() == 1)
        return;

    const auto channels =
        juce::jmin (block.getNumChannels(), static_cast<size_t> (recentInput.getNumChannels()));
    juce::dsp::AudioBlock<float> history (recentInput);
    auto scratch = juce::dsp::AudioBlock<float> (dryBuffer).getSubsetChannelBlock (0, channels);
    const auto step = static_cast<size_t> (preparedBlockSize);
    const auto length = static_cast<size_t> (recentInputLength);
    const auto taken = static_cast<size_t> (
        juce::jmin (oversampler->getSamplesSinceReset(), static_cast<std::uint64_t> (length)));
    for (size_t done = length - taken; done < length;)
    {
        const size_t from = (static_cast<size_t> (recentInputEnd) + done) % length;
        const size_t n = juce::jmin (step, length - done, length - from);
        auto out = scratch.getSubBlock (0, n);
        out.copyFrom (history.getSubsetChannelBlock (0, channels).getSubBlock (from, n));
        dryOversampler->processSamplesUp (out);
        dryOversampler->processSamplesDown (out);
        done += n;
    }
}

void TemplateEffectAudioProcessor::rememberInput (const juce::dsp::AudioBlock<float>& block)
{
    const auto length = static_cast<size_t> (recentInputLength);
    const auto channels =
        juce::jmin (block.getNumChannels(), static_cast<size_t> (recentInput.getNumChannels()));
    juce::dsp::AudioBlock<float> history (recentInput);
    for (size_t done = 0; done < block.getNumSamples();)
    {
        const auto end = static_cast<size_t> (recentInputEnd);
        const size_t n = juce::jmin (block.getNumSamples() - done, length - end);
        history.getSubsetChannelBlock (0, channels)
            .getSubBlock (end, n)
            .copyFrom (block.getSubsetChannelBlock (0, channels).getSubBlock (done, n));
        recentInputEnd = static_cast<int> ((end + n) % length);
        done += n;
    }
}

void TemplateEffectAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer,
                                                         juce::MidiBuffer& midi)
{
    // Host bypass is the engine's own crossfade, driven by "host_bypass".
    processBlock (buffer, midi);
}

double TemplateEffectAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool TemplateEffectAudioProcessor::acceptsMidi() const
{
    return false;
}
bool TemplateEffectAudioProcessor::producesMidi() const
{
    return false;
}
bool TemplateEffectAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorParameter* TemplateEffectAudioProcessor::getBypassParameter() const
{
    return hostBypassParameter;
}

bool TemplateEffectAudioProcessor::hasEditor() const
{
    return true;
}
int TemplateEffectAudioProcessor::getNumPrograms()
{
    return 1;
}
int TemplateEffectAudioProcessor::getCurrentProgram()
{
    return 0;
}
void TemplateEffectAudioProcessor::setCurrentProgram (int) {}
const juce::String TemplateEffectAudioProcessor::getProgramName (int)
{
    return {};
}
void TemplateEffectAudioProcessor::changeProgramName (int, const juce::String&) {}
