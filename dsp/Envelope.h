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
        // coefficient is picked by the sign of the difference rather than by a branch,
        // because rising and falling alternate too irregularly to predict.
        const double difference = x - state;
#if VEXOR_DOUBLE_PAIR_SSE2
        const __m128d d = _mm_set_sd (difference);
        const __m128d falling = _mm_castsi128_pd (_mm_shuffle_epi32 (
            _mm_srai_epi32 (_mm_castpd_si128 (d), 31), _MM_SHUFFLE (1, 1, 1, 1)));
        const __m128d attack = _mm_load_sd (&attackCoefficient);
        const __m128d coefficient = _mm_xor_pd (
            attack, _mm_and_pd (_mm_xor_pd (attack, _mm_load_sd (&releaseCoefficient)), falling));
        const __m128d in = _mm_set_sd (x);
        const __m128d step = _mm_and_pd (_mm_mul_sd (d, coefficient), _mm_cmpord_sd (in, in));
        state = _mm_cvtsd_f64 (step) + state;
#else
        if (x > state)
            state = difference * attackCoefficient + state;
        else if (x < state)
            state = difference * releaseCoefficient + state;
#endif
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
