#pragma once

#include "DoublePair.h"
#include "OnePole.h"

// Attack/release follower: separate one-pole coefficients for rising and falling input.
struct Envelope
{
    Envelope() = default;

    Envelope (double attack, double release, double logResidualToUse, double initialState = 0.0)
    {
        attackMs = attack;
        releaseMs = release;
        state = initialState;
        logResidual = logResidualToUse;
        updateAttack();
        updateRelease();
    }

    void setSampleRate (double rate)
    {
        sampleRate = rate;
        updateAttack();
        updateRelease();
    }

    void updateAttack()
    {
        attackCoefficient = Vexor::onePoleCoefficient (attackMs, sampleRate, logResidual);
    }

    void updateRelease()
    {
        releaseCoefficient = Vexor::onePoleCoefficient (releaseMs, sampleRate, logResidual);
    }

    double process (double x)
    {
        // Rising input takes the attack step and falling input the release step; equal input
        // steps by zero and NaN input is masked out, so both leave the state alone. The
        // coefficient is picked by a mask rather than a branch, because rising and falling
        // alternate too irregularly to predict.
#if VEXOR_DOUBLE_PAIR_SSE2
        const __m128d in = _mm_set_sd (x);
        const __m128d s = _mm_set_sd (state);
        const __m128d rising = _mm_cmplt_sd (s, in);
        const __m128d coefficient =
            _mm_or_pd (_mm_and_pd (rising, _mm_set_sd (attackCoefficient)),
                       _mm_andnot_pd (rising, _mm_set_sd (releaseCoefficient)));
        const __m128d step =
            _mm_and_pd (_mm_mul_sd (_mm_sub_sd (in, s), coefficient), _mm_cmpord_sd (in, in));
        state = _mm_cvtsd_f64 (_mm_add_sd (step, s));
#else
        if (x > state)
            state = (x - state) * attackCoefficient + state;
        else if (x < state)
            state = (x - state) * releaseCoefficient + state;
#endif
        return state;
    }

    // The same step with a branch: cheaper for an input that mostly keeps rising or falling
    // for a while (a meter, a limiter mostly at rest), where the branch is predicted.
    double processSteady (double x)
    {
        if (x > state)
            state = (x - state) * attackCoefficient + state;
        else if (x < state)
            state = (x - state) * releaseCoefficient + state;
        return state;
    }

    double sampleRate = 44100.0;
    double attackMs = 0.0;
    double releaseMs = 0.0;
    double attackCoefficient = 1.0;
    double releaseCoefficient = 1.0;
    double state = 0.0;
    double logResidual = Vexor::logResidualOnePercent;
};

// Two envelopes fed the same input, stepped side by side in the two lanes of a pair; each
// lane takes exactly the step Envelope::process takes.
class EnvelopePair
{
public:
    EnvelopePair (const Envelope& first, const Envelope& second)
        : attack (Vexor::DoublePair::of (first.attackCoefficient, second.attackCoefficient))
        , release (Vexor::DoublePair::of (first.releaseCoefficient, second.releaseCoefficient))
        , state (Vexor::DoublePair::of (first.state, second.state))
    {
    }

    // One input for both; returns both new states.
    VEXOR_ALWAYS_INLINE Vexor::DoublePair process (double x)
    {
        using Vexor::DoublePair;
        const DoublePair in = DoublePair::both (x);
        const DoublePair rising = lessThan (state, in);
        const DoublePair coefficient = select (rising, attack, release);
        // NaN input is masked out and leaves both states alone.
        const DoublePair step = bitAnd ((in - state) * coefficient, Vexor::notNan (in));
        state = step + state;
        return state;
    }

    void storeState (Envelope& first, Envelope& second) const
    {
        first.state = state.first();
        second.state = state.second();
    }

private:
    Vexor::DoublePair attack, release, state;
};
