#pragma once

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
        // Written as two ordered tests so a NaN input leaves the state alone. Both steps are
        // worked out and one is picked, because rising and falling input alternate too
        // irregularly for a branch to be predicted.
        const double risen = (x - state) * attackCoefficient + state;
        const double fallen = (x - state) * releaseCoefficient + state;
        state = x > state ? risen : (x < state ? fallen : state);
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
