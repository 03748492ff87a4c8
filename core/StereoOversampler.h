#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define OXAL_OVERSAMPLER_SSE 1
#else
#define OXAL_OVERSAMPLER_SSE 0
#endif

/** Two-times half-band polyphase IIR oversampling, once or twice over, for one or two
    channels: sample for sample what juce::dsp::Oversampling<float> gives with
    filterHalfBandPolyphaseIIR, maximum quality and integer latency. The coefficients come
    from the framework's design function with the framework's arguments, and every lane does
    the framework's float operations in its order; only the lanes are packed: left and right,
    each with its two polyphase paths, in one register. */
class StereoOversampler
{
public:
    /** factorExponent 0, 1 or 2 for 1x, 2x or 4x; numChannels 1 or 2. Allocates. */
    StereoOversampler (int numChannels, int factorExponent);

    /** Sizes the buffers for blocks of up to maximumBlockSize samples and resets. Allocates. */
    void prepare (int maximumBlockSize);
    void reset() noexcept;

    /** Whether every filter and delay state is below `limit` in magnitude. */
    bool hasStateBelow (float limit) const noexcept;

    /** How many host samples processSamplesUp has taken since the last reset. */
    std::uint64_t getSamplesSinceReset() const noexcept { return samplesSinceReset; }

    int getNumChannels() const noexcept { return numChannels; }
    int getFactorExponent() const noexcept { return static_cast<int> (stages.size()); }
    size_t getOversamplingFactor() const noexcept { return size_t{1} << stages.size(); }

    /** The framework's figure: the filters' phase delay plus the added fractional delay. */
    float getLatencyInSamples() const noexcept { return latency + fractionalDelay; }

    /** Up-samples the block's channels. At 1x the result is the block itself, so the
        caller's in-place processing is already in place and processSamplesDown copies
        nothing (the framework copies, and hands back every channel it was made for even
        when the block has fewer). */
    juce::dsp::AudioBlock<float>
    processSamplesUp (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Down-samples what processSamplesUp returned (processed in place) into the block. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& block) noexcept;

    /** Where processSamplesUp leaves an up-sampled run of numSamples host samples, for a
        run up-sampled elsewhere to be copied in and down-sampled here. Empty at 1x. */
    juce::dsp::AudioBlock<float> getUpsampledRun (size_t numSamples) noexcept;

    /** Takes over the down-sampling filters' state of another oversampler made alike, so
        that from here on both turn the same up-sampled run into the same samples. */
    void copyDownStateFrom (const StereoOversampler& other) noexcept;

#if OXAL_OVERSAMPLER_SSE
    using Quad = __m128;
#else
    struct Quad
    {
        float lane[4];
    };
#endif

private:
    // The most allpass sections in one path: the designs used here need at most 4.
    static constexpr int maxRows = 8;

    /** One allpass cascade, both polyphase paths of both channels side by side. Lanes are
        left direct, left delayed, right direct, right delayed; a row past the end of the
        shorter delayed path lets its lanes through unchanged. */
    struct Cascade
    {
        Quad alpha[maxRows];
        Quad state[maxRows];
        Quad lastRowMask; // all bits in the lanes the last row filters
        int rows = 0;

        void design (float normalisedTransitionWidth, float stopbandDb, float& latencyOut);
        void reset() noexcept;
        void snapToZero() noexcept;
        /** Up- or down-samples one run of one or two channels (`right` and `outRight`
            are unused for one), then snaps the states to zero. `delayDown` holds the
            down-sampler's delayed-path outputs. */
        template <bool Up>
        void process (bool stereo, const float* left, const float* right, float* outLeft,
                      float* outRight, float* delayDown, size_t numSamples) noexcept;
    };

    struct Stage
    {
        Cascade up, down;
        std::array<float, 2> delayDown{};
        std::vector<float> samples; // both channels' up-sampled run, one after the other
        std::array<float*, 2> channels{};
    };

    /** The framework's Thiran fractional delay, which its integer latency adds at the end. */
    struct FractionalDelay
    {
        float alpha = 0.0f;
        int whole = 0;
        bool interpolates = false;
        std::array<std::array<float, 3>, 2> inputs{};
        std::array<float, 2> output{};

        void setDelay (float delay) noexcept;
        void reset() noexcept;
        /** The block's first numChannels channels; a channel left out keeps its state. */
        void process (float* const* channels, int numChannels, size_t numSamples) noexcept;

    private:
        template <int Channels>
        void run (float* const* channels, size_t numSamples) noexcept;
    };

    void processStageUp (Stage& stage, const float* const* input, size_t numSamples,
                         int blockChannels) noexcept;
    void processStageDown (Stage& stage, float* const* output, size_t numSamples,
                           int blockChannels) noexcept;

    int numChannels;
    std::vector<Stage> stages;
    float latency = 0.0f;
    float fractionalDelay = 0.0f;
    FractionalDelay delay;
    int maximumBlockSize = 0;
    std::uint64_t samplesSinceReset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoOversampler)
};
