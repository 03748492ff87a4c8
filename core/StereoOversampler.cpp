/*
 * Oversamples a mono or stereo signal by 2x or 4x through one or two half-band stages, each with
 * an upsampling and a downsampling cascade of first-order allpass sections and a buffer for its
 * doubled rate. Each cascade works on four lanes at once: lanes 0 and 1 carry the left channel's
 * direct and delayed paths, lanes 2 and 3 the right channel's. processSamplesUp runs the stages in
 * order and hands out the last stage's buffer; processSamplesDown runs them back into the caller's
 * block, then a fractional delay brings the total latency to a whole number of samples. prepare
 * must size the buffers before any processing.
 */
#include "StereoOversampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace
{
using Quad = StereoOversampler::Quad;

#if OXAL_OVERSAMPLER_SSE
// With SSE each lane helper is a single intrinsic over four packed floats.
inline Quad add (Quad a, Quad b) noexcept
{
    return _mm_add_ps (a, b);
}
inline Quad sub (Quad a, Quad b) noexcept
{
    return _mm_sub_ps (a, b);
}
inline Quad mul (Quad a, Quad b) noexcept
{
    return _mm_mul_ps (a, b);
}
inline Quad splat (float x) noexcept
{
    return _mm_set1_ps (x);
}
inline Quad lanes (float a, float b, float c, float d) noexcept
{
    return _mm_setr_ps (a, b, c, d);
}
inline Quad allBits() noexcept
{
    return _mm_castsi128_ps (_mm_set1_epi32 (-1));
}
// Bits set in lanes 0 and 2, the direct-path lanes of each channel.
inline Quad directLanes() noexcept
{
    return _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));
}

// a where the mask is set, b elsewhere.
inline Quad select (Quad mask, Quad a, Quad b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// Lanes 0 and 1 from a, 2 and 3 from b.
inline Quad lowFromHighFrom (Quad a, Quad b) noexcept
{
    return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0));
}

// Lanes 0 and 2 take lanes 1 and 3.
inline Quad oddToEven (Quad a) noexcept
{
    return _mm_shuffle_ps (a, a, _MM_SHUFFLE (3, 3, 1, 1));
}

// Two adjacent floats from each pointer, loaded as 64-bit halves so neither pointer needs 16-byte
// alignment.
inline Quad loadPairs (const float* low, const float* high) noexcept
{
    const auto lowHalf = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (low));
    return _mm_loadh_pi (lowHalf, reinterpret_cast<const __m64*> (high));
}
inline void storeLowPair (float* dest, Quad q) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (dest), q);
}
inline void storeHighPair (float* dest, Quad q) noexcept
{
    _mm_storeh_pi (reinterpret_cast<__m64*> (dest), q);
}
inline float lane0 (Quad q) noexcept
{
    return _mm_cvtss_f32 (q);
}
inline float lane2 (Quad q) noexcept
{
    // movehl brings lanes 2 and 3 down to 0 and 1, so lane 2 can be read as the lowest float.
    return _mm_cvtss_f32 (_mm_movehl_ps (q, q));
}

inline Quad snapToZero (Quad q) noexcept
{
#if JUCE_DSP_ENABLE_SNAP_TO_ZERO
    // The framework's test, NaN included: anything not clearly away from zero becomes +0.
    const auto limit = _mm_set1_ps (1.0e-8f);
    const auto negativeLimit = _mm_set1_ps (-1.0e-8f);
    // Every comparison with a NaN is false, so a NaN lane gets a zero mask and is cleared like a
    // denormal.
    const auto keep = _mm_or_ps (_mm_cmplt_ps (q, negativeLimit), _mm_cmpgt_ps (q, limit));
    return _mm_and_ps (keep, q);
#else
    return q;
#endif
}
#else
template <typename Op>
inline Quad eachLane (Op op) noexcept
{
    // Plain four-float fallback: each helper runs the scalar operation lane by lane.
    Quad r;
    for (int i = 0; i < 4; ++i)
        r.lane[i] = op (i);
    return r;
}
inline Quad add (Quad a, Quad b) noexcept
{
    return eachLane ([&] (int i) { return a.lane[i] + b.lane[i]; });
}
inline Quad sub (Quad a, Quad b) noexcept
{
    return eachLane ([&] (int i) { return a.lane[i] - b.lane[i]; });
}
inline Quad mul (Quad a, Quad b) noexcept
{
    return eachLane ([&] (int i) { return a.lane[i] * b.lane[i]; });
}
inline Quad splat (float x) noexcept
{
    return Quad{{x, x, x, x}};
}
inline Quad lanes (float a, float b, float c, float d) noexcept
{
    return Quad{{a, b, c, d}};
}
// Masks hold 1 or 0 per lane here.
inline Quad allBits() noexcept
{
    return splat (1.0f);
}
inline Quad directLanes() noexcept
{
    return lanes (1.0f, 0.0f, 1.0f, 0.0f);
}
inline Quad select (Quad mask, Quad a, Quad b) noexcept
{
    return eachLane ([&] (int i) { return mask.lane[i] != 0.0f ? a.lane[i] : b.lane[i]; });
}
inline Quad lowFromHighFrom (Quad a, Quad b) noexcept
{
    return lanes (a.lane[0], a.lane[1], b.lane[2], b.lane[3]);
}
inline Quad oddToEven (Quad a) noexcept
{
    return lanes (a.lane[1], a.lane[1], a.lane[3], a.lane[3]);
}
inline Quad loadPairs (const float* low, const float* high) noexcept
{
    return lanes (low[0], low[1], high[0], high[1]);
}
inline void storeLowPair (float* dest, Quad q) noexcept
{
    dest[0] = q.lane[0];
    dest[1] = q.lane[1];
}
inline void storeHighPair (float* dest, Quad q) noexcept
{
    dest[0] = q.lane[2];
    dest[1] = q.lane[3];
}
inline float lane0 (Quad q) noexcept
{
    return q.lane[0];
}
inline float lane2 (Quad q) noexcept
{
    return q.lane[2];
}
inline Quad snapToZero (Quad q) noexcept
{
    for (auto& x : q.lane)
        juce::dsp::util::snapToZero (x);
    return q;
}
#endif

/** One sample through the cascade: the framework's first-order allpass section,
    y = a x + s, s = x - a y, row after row. */
template <int Rows>
inline Quad runCascade (const Quad (&alpha)[Rows], Quad (&state)[Rows], Quad lastRowMask,
                        Quad x) noexcept
{
    for (int r = 0; r < Rows; ++r)
    {
        const Quad y = add (mul (alpha[r], x), state[r]);
        state[r] = sub (x, mul (alpha[r], y));
        // A zero alpha is not a bypass: it gives y = s and s = x, a one-sample delay. So on the
        // last row, the lanes outside the mask (the delayed path when it has one section fewer)
        // take the row's input unchanged, and the state the row computed for them is never used.
        x = r == Rows - 1 ? select (lastRowMask, y, x) : y;
    }
    return x;
}

// Each input sample goes into both lanes of its channel; the direct lane yields the even
// oversampled sample and the delayed lane the odd one. In mono the right lanes repeat the left and
// are not stored.
template <int Rows, bool Stereo>
void upLoop (const Quad* alphaIn, Quad* stateIn, Quad lastRowMask, const float* left,
             const float* right, float* outLeft, float* outRight, size_t numSamples) noexcept
{
    // Local copies let the compiler keep the whole cascade in registers.
    Quad alpha[Rows], state[Rows];
    for (int r = 0; r < Rows; ++r)
    {
        alpha[r] = alphaIn[r];
        state[r] = stateIn[r];
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = Stereo ? right[i] : l;
        const Quad y = runCascade (alpha, state, lastRowMask, lanes (l, l, r, r));
        // Lanes 0 and 1 land at outLeft[2i] and outLeft[2i + 1].
        storeLowPair (outLeft + 2 * i, y);
        if (Stereo)
            storeHighPair (outRight + 2 * i, y);
    }

    for (int r = 0; r < Rows; ++r)
        stateIn[r] = state[r];
}

// Each pair of oversampled samples enters one channel's lanes: the even one goes through the
// direct path, the odd one through the delayed path. delayDown carries the delayed path's last
// output across calls.
template <int Rows, bool Stereo>
void downLoop (const Quad* alphaIn, Quad* stateIn, Quad lastRowMask, const float* left,
               const float* right, float* outLeft, float* outRight, float* delayDown,
               size_t numSamples) noexcept
{
    Quad alpha[Rows], state[Rows];
    for (int r = 0; r < Rows; ++r)
    {
        alpha[r] = alphaIn[r];
        state[r] = stateIn[r];
    }

    // Lanes 0 and 2 carry each channel's delayed-path output from the sample before.
    Quad delayed = lanes (delayDown[0], 0.0f, delayDown[1], 0.0f);
    const Quad half = splat (0.5f);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const Quad x = loadPairs (left + 2 * i, Stereo ? right + 2 * i : left + 2 * i);
        const Quad y = runCascade (alpha, state, lastRowMask, x);
        // Lane 0 is half the sum of this pair's direct output and the previous pair's delayed
        // output; lane 2 is the same for the right channel. Lanes 1 and 3 are not used.
        const Quad out = mul (add (delayed, y), half);
        // The delayed outputs in lanes 1 and 3 move to lanes 0 and 2 for the next pair's sum.
        delayed = oddToEven (y);
        outLeft[i] = lane0 (out);
        if (Stereo)
            outRight[i] = lane2 (out);
    }

    delayDown[0] = lane0 (delayed);
    if (Stereo)
        delayDown[1] = lane2 (delayed);

    for (int r = 0; r < Rows; ++r)
        stateIn[r] = state[r];
}

// Steps Rows up one at a time until it equals the runtime row count, so each loop is compiled with
// a fixed-size cascade. A count outside 1 to 8 ends in the branch below, which asserts and writes
// nothing.
template <bool Up, bool Stereo, int Rows = 1>
void dispatch (int rows, const Quad* alpha, Quad* state, Quad lastRowMask, const float* left,
               const float* right, float* outLeft, float* outRight, float* delayDown,
               size_t numSamples) noexcept
{
    if constexpr (Rows <= 8)
    {
        if (rows != Rows)
            return dispatch<Up, Stereo, Rows + 1> (rows, alpha, state, lastRowMask, left, right,
                                                   outLeft, outRight, delayDown, numSamples);
        if constexpr (Up)
            upLoop<Rows, Stereo> (alpha, state, lastRowMask, left, right, outLeft, outRight,
                                  numSamples);
        else
            downLoop<Rows, Stereo> (alpha, state, lastRowMask, left, right, outLeft, outRight,
                                    delayDown, numSamples);
    }
    else
    {
        juce::ignoreUnused (rows, alpha, state, lastRowMask, left, right, outLeft, outRight,
                            delayDown, numSamples);
        jassertfalse;
    }
}

using Structure = juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure;

/** The design's phase at a very low frequency, worked out on the equivalent single IIR
    filter exactly as the framework does, so that its latency figure comes out the same. */
double lowFrequencyPhase (Structure& structure)
{
    using Polynomial = juce::dsp::Polynomial<float>;
    constexpr auto one = 1.0f;

    const auto pathPolynomials = [] (auto& path, Polynomial& numerator, Polynomial& denominator)
    {
        for (auto* section : path)
        {
            auto coeffs = section->getRawCoefficients();

            if (section->getFilterOrder() == 1)
            {
                numerator = numerator.getProductWith (Polynomial ({coeffs[0], coeffs[1]}));
                denominator = denominator.getProductWith (Polynomial ({one, coeffs[2]}));
            }
            else
            {
                numerator =
                    numerator.getProductWith (Polynomial ({coeffs[0], coeffs[1], coeffs[2]}));
                denominator = denominator.getProductWith (Polynomial ({one, coeffs[3], coeffs[4]}));
            }
        }
    };

    Polynomial numerator1 ({one}), denominator1 ({one}), numerator2 ({one}), denominator2 ({one});
    pathPolynomials (structure.directPath, numerator1, denominator1);
    pathPolynomials (structure.delayedPath, numerator2, denominator2);

    // The two paths summed as one transfer function: N1/D1 + N2/D2 = (N1·D2 + N2·D1) / (D1·D2).
    auto numeratorf1 = numerator1.getProductWith (denominator2);
    auto numeratorf2 = numerator2.getProductWith (denominator1);
    auto numerator = numeratorf1.getSumWith (numeratorf2);
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> coeffs;
    coeffs.coefficients.clear();
    // Dividing by the leading denominator term makes a0 one; the list then holds b0..bn followed
    // by a1..an, the layout of IIR::Coefficients.
    const auto inversion = one / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        coeffs.coefficients.add (numerator[i] * inversion);

    for (int i = 1; i <= denominator.getOrder(); ++i)
        coeffs.coefficients.add (denominator[i] * inversion);

    // The framework's probe frequency, as a fraction of the sample rate.
    constexpr double probe = 0.0001;
    // Phase over angular frequency (2π · 0.0001 radians per sample) is minus the delay in samples
    // near DC, which is why design negates it.
    return coeffs.getPhaseForFrequency (probe, 1.0) / (probe * juce::MathConstants<double>::twoPi);
}
} // namespace

void StereoOversampler::Cascade::design (float normalisedTransitionWidth, float stopbandDb,
                                         float& latencyOut)
{
    auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            normalisedTransitionWidth, stopbandDb);
    latencyOut = static_cast<float> (-lowFrequencyPhase (structure));

    // The framework's list: the direct path's sections, then the delayed path's after its
    // pure delay; it splits the list in two the same way.
    juce::Array<float> coefficients;
    // Coefficient 0 of each first-order allpass section is its alpha. The delayed path's entry 0
    // is its pure delay and holds none, so it is skipped.
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.add (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    // Example: five alphas give three direct and two delayed rows; rows is 3, the third row's
    // delayed lanes get alpha 0 and the mask passes them through. Four alphas give two and two,
    // and every lane of the last row is filtered.
    const int numStages = coefficients.size();
    const int delayedStages = numStages / 2;
    const int directStages = numStages - delayedStages;
    jassert (directStages <= maxRows && directStages - delayedStages <= 1);

    // The clamp keeps a release build inside the alpha and state arrays if the assertion fails.
    rows = juce::jmin (directStages, maxRows);
    for (int r = 0; r < rows; ++r)
    {
        const float direct = coefficients[r];
        const float delayed = r < delayedStages ? coefficients[directStages + r] : 0.0f;
        alpha[r] = lanes (direct, delayed, direct, delayed);
    }

    const bool lastRowDirectOnly = delayedStages < directStages;
    lastRowMask = lastRowDirectOnly ? directLanes() : allBits();
    reset();
}

void StereoOversampler::Cascade::reset() noexcept
{
    for (auto& s : state)
        s = splat (0.0f);
}

void StereoOversampler::Cascade::snapToZero() noexcept
{
    for (int r = 0; r < rows; ++r)
        state[r] = ::snapToZero (state[r]);
}

// Example: a delay of 1.3 gives whole 1, fraction 0.3; 0.3 is under 0.618, so it becomes fraction
// 1.3 with whole 0, and alpha = (1 − 1.3) / (1 + 1.3) ≈ −0.130. A delay of 0.4 has no whole sample
// to borrow and keeps alpha = 0.6 / 1.4 ≈ 0.429.
void StereoOversampler::FractionalDelay::setDelay (float newDelay) noexcept
{
    // The framework's Thiran delay line: at most 8 samples, and a fraction under 0.618
    // borrows a whole sample to keep the allpass stable.
    constexpr float maximumDelay = 8.0f;
    const float clipped = juce::jlimit (0.0f, maximumDelay, newDelay);
    whole = static_cast<int> (std::floor (clipped));
    float fraction = clipped - static_cast<float> (whole);

    if (fraction < 0.618f && whole >= 1)
    {
        fraction++;
        whole--;
    }

    // Integer latency never asks for more than 1.618 samples.
    jassert (whole <= 1);
    whole = juce::jmin (whole, 1);
    alpha = (1 - fraction) / (1 + fraction);
    // A zero fraction makes run a plain delay of whole samples with no allpass.
    interpolates = fraction != 0.0f;
}

void StereoOversampler::FractionalDelay::reset() noexcept
{
    for (auto& channel : inputs)
        channel.fill (0.0f);
    output.fill (0.0f);
}

// Both channels in one loop: each is a chain of dependent steps, and side by side they
// overlap.
template <int Channels>
void StereoOversampler::FractionalDelay::run (float* const* channels, size_t numSamples) noexcept
{
    // h0 is the newest input and h1, h2 the two before; whole chooses whether the allpass reads
    // (h0, h1) or (h1, h2), which adds one sample of delay.
    float h0[Channels], h1[Channels], h2[Channels], previous[Channels];
    for (size_t c = 0; c < Channels; ++c)
    {
        h0[c] = inputs[c][0];
        h1[c] = inputs[c][1];
        h2[c] = inputs[c][2];
        previous[c] = output[c];
    }
    const bool direct = whole == 0;

    for (size_t i = 0; i < numSamples; ++i)
        for (size_t c = 0; c < Channels; ++c)
        {
            h2[c] = h1[c];
            h1[c] = h0[c];
            h0[c] = channels[c][i];

            const float newer = direct ? h0[c] : h1[c];
            const float older = direct ? h1[c] : h2[c];
            // First-order allpass y[n] = x[n−1] + alpha · (x[n] − y[n−1]), with newer as x[n] and
            // older as x[n−1].
            previous[c] = interpolates ? older + alpha * (newer - previous[c]) : newer;
            channels[c][i] = previous[c];
        }

    for (size_t c = 0; c < Channels; ++c)
    {
        inputs[c] = {h0[c], h1[c], h2[c]};
        output[c] = previous[c];
    }
}

void StereoOversampler::FractionalDelay::process (float* const* channels, int numChannels,
                                                  size_t numSamples) noexcept
{
    // Any count other than 2 processes channel 0 only.
    if (numChannels == 2)
        run<2> (channels, numSamples);
    else
        run<1> (channels, numSamples);
}

// The channel count is clamped to 1 or 2 and the exponent to 0, 1 or 2, so the factor is 1, 2 or
// 4.
StereoOversampler::StereoOversampler (int channels, int factorExponent)
    : numChannels (juce::jlimit (1, 2, channels))
{
    const int numStages = juce::jlimit (0, 2, factorExponent);
    stages.resize (static_cast<size_t> (numStages));

    // The framework's maximum-quality arguments: the first stage sees the full band, so its
    // transitions are half as wide; each later stage asks 10 dB less.
    size_t order = 1;
    for (int n = 0; n < numStages; ++n)
    {
        const float twUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const float twDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const float stopUp = -90.0f + 10.0f * static_cast<float> (n);
        const float stopDown = -75.0f + 10.0f * static_cast<float> (n);

        auto& stage = stages[static_cast<size_t> (n)];
        float upLatency = 0.0f, downLatency = 0.0f;
        stage.up.design (twUp, stopUp, upLatency);
        stage.down.design (twDown, stopDown, downLatency);

        float stageLatency = upLatency;
        stageLatency += downLatency;
        order *= 2;
        // Each stage's latency is counted at its own output rate, so dividing by 2 for the first
        // stage and 4 for the second turns it into input-rate samples.
        latency += stageLatency / static_cast<float> (order);
    }

    // The delay tops the latency up to the next whole sample. Example: 3.25 gives 0.75, for 4 in
    // all; 3.6 gives 0.4, raised to 1.4 so that setDelay need not borrow, for 5 in all; a latency
    // already whole gives 0.
    fractionalDelay = 1.0f - (latency - std::floor (latency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    delay.setDelay (fractionalDelay);
}

void StereoOversampler::prepare (int maximumBlock)
{
    maximumBlockSize = juce::jmax (1, maximumBlock);

    // Example: a maximum block of 512 gives stage 0 two channels of 1024 floats and stage 1 two of
    // 2048, each stage in one vector split in half. Both halves exist even in mono.
    size_t length = static_cast<size_t> (maximumBlockSize);
    for (auto& stage : stages)
    {
        length *= 2;
        stage.samples.assign (2 * length, 0.0f);
        // The channel pointers are taken after assign, as assign can reallocate the vector.
        stage.channels = {stage.samples.data(), stage.samples.data() + length};
    }

    reset();
}

void StereoOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.up.reset();
        stage.down.reset();
        stage.delayDown.fill (0.0f);
        std::fill (stage.samples.begin(), stage.samples.end(), 0.0f);
    }
    delay.reset();
    // Counts input samples from here; processSamplesUp adds each block's length, even when it
    // returns an empty block.
    samplesSinceReset = 0;
}

// True only when every cascade state lane, every delayDown carry and all fractional-delay memory
// lie below limit in magnitude. A NaN compares false and so makes the answer false.
bool StereoOversampler::hasStateBelow (float limit) const noexcept
{
    const auto below = [limit] (float x) { return std::abs (x) < limit; };
    for (const auto& stage : stages)
    {
        for (const Cascade* cascade : {&stage.up, &stage.down})
            for (int r = 0; r < cascade->rows; ++r)
            {
                float lanesOfRow[4];
                // memcpy reads the four floats of a Quad in either form, SSE register or plain
                // struct.
                std::memcpy (lanesOfRow, &cascade->state[r], sizeof (lanesOfRow));
                if (!std::all_of (std::begin (lanesOfRow), std::end (lanesOfRow), below))
                    return false;
            }
        if (!std::all_of (stage.delayDown.begin(), stage.delayDown.end(), below))
            return false;
    }
    for (const auto& channel : delay.inputs)
        if (!std::all_of (channel.begin(), channel.end(), below))
            return false;
    return std::all_of (delay.output.begin(), delay.output.end(), below);
}

// A channel left out keeps its state, as in the framework's per-channel filters; every
// call ends with the framework's snap to zero.
template <bool Up>
void StereoOversampler::Cascade::process (bool stereo, const float* left, const float* right,
                                          float* outLeft, float* outRight, float* delayDown,
                                          size_t numSamples) noexcept
{
    Quad saved[maxRows];
    if (stereo)
    {
        dispatch<Up, true> (rows, alpha, state, lastRowMask, left, right, outLeft, outRight,
                            delayDown, numSamples);
    }
    else
    {
        // In mono the right lanes still run on a copy of the left input; saving the state first
        // and putting back lanes 2 and 3 afterwards leaves the right channel's filter as it was.
        std::copy (state, state + rows, saved);
        dispatch<Up, false> (rows, alpha, state, lastRowMask, left, nullptr, outLeft, nullptr,
                             delayDown, numSamples);
        for (int r = 0; r < rows; ++r)
            state[r] = lowFromHighFrom (state[r], saved[r]);
    }

    snapToZero();
}

void StereoOversampler::processStageUp (Stage& stage, const float* const* input, size_t numSamples,
                                        int channels) noexcept
{
    // Both output buffers are always passed; with one channel the cascade writes only the left.
    stage.up.process<true> (channels == 2, input[0], input[1], stage.channels[0], stage.channels[1],
                            nullptr, numSamples);
}

void StereoOversampler::processStageDown (Stage& stage, float* const* output, size_t numSamples,
                                          int channels) noexcept
{
    stage.down.process<false> (channels == 2, stage.channels[0], stage.channels[1], output[0],
                               output[1], stage.delayDown.data(), numSamples);
}

juce::dsp::AudioBlock<float>
StereoOversampler::processSamplesUp (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    const int blockChannels = juce::jmin (numChannels, static_cast<int> (block.getNumChannels()));
    jassert (numSamples <= static_cast<size_t> (maximumBlockSize));
    samplesSinceReset += numSamples;

    // The empty block leaves the caller nothing to process; processSamplesDown returns early in
    // the same cases.
    if (blockChannels == 0 || maximumBlockSize == 0)
        return {};

    // At 1x the block itself, with no copy. Above, like the framework, every channel this
    // was made for comes back; a channel the block lacks carries earlier samples.
    if (stages.empty())
        return block.getSubsetChannelBlock (0, static_cast<size_t> (blockChannels));

    const std::array<const float*, 2> input{
        block.getChannelPointer (0), blockChannels == 2 ? block.getChannelPointer (1) : nullptr};

    // Only the first stage is limited to the block's channels.
    processStageUp (stages[0], input.data(), numSamples, blockChannels);
    // Example: 256 input samples become 512 after stage 0 and 1024 after stage 1, the length
    // returned.
    size_t length = numSamples * 2;
    for (size_t s = 1; s < stages.size(); ++s)
    {
        processStageUp (stages[s], stages[s - 1].channels.data(), length, numChannels);
        length *= 2;
    }

    // All channels this was built for are returned, each length samples long in the last stage's
    // buffer.
    return {stages.back().channels.data(), static_cast<size_t> (numChannels), length};
}

void StereoOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    const int blockChannels = juce::jmin (numChannels, static_cast<int> (block.getNumChannels()));

    if (blockChannels == 0 || maximumBlockSize == 0 || stages.empty())
        return;

    // Stages run from last to first, each reading its own buffer and writing the stage before's.
    // Example with two stages and 256 output samples: stage 1 writes 512 samples into stage 0's
    // buffer, then stage 0 writes 256 into the block.
    for (size_t s = stages.size() - 1; s > 0; --s)
        processStageDown (stages[s], stages[s - 1].channels.data(), numSamples << s, numChannels);

    const std::array<float*, 2> output{block.getChannelPointer (0),
                                       blockChannels == 2 ? block.getChannelPointer (1) : nullptr};
    processStageDown (stages[0], output.data(), numSamples, blockChannels);

    // At 1x the early return above skips this, and a zero fractional delay needs no filter.
    if (fractionalDelay > 0.0f)
        delay.process (output.data(), blockChannels, numSamples);
}

// The same view processSamplesUp returns for numSamples input samples, given without running any
// filter.
juce::dsp::AudioBlock<float> StereoOversampler::getUpsampledRun (size_t numSamples) noexcept
{
    if (stages.empty() || maximumBlockSize == 0)
        return {};
    jassert (numSamples <= static_cast<size_t> (maximumBlockSize));
    return {stages.back().channels.data(), static_cast<size_t> (numChannels),
            numSamples << stages.size()};
}

// Only the downsampling side is copied: each stage's down cascade, its delayDown carry and the
// fractional delay. The up cascades and the sample buffers stay as they are.
void StereoOversampler::copyDownStateFrom (const StereoOversampler& other) noexcept
{
    jassert (other.stages.size() == stages.size() && other.numChannels == numChannels);
    for (size_t s = 0; s < juce::jmin (stages.size(), other.stages.size()); ++s)
    {
        stages[s].down = other.stages[s].down;
        stages[s].delayDown = other.stages[s].delayDown;
    }
    delay = other.delay;
}
