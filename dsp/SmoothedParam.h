#pragma once

#include "SmootherGeneric.h"

#include <atomic>

// A control that may be set from any thread and is glided on the audio thread.
class SmoothedParam
{
public:
    double process() { return smoother.process (target.load()); }

    std::atomic<double> target{1.0};
    Vexor::Smoothing::SmootherGeneric<double> smoother{20.0, 1.0};
};
