#pragma once

// A per-sample stereo effect with an oversampled stage and a host-rate output stage.
class Effect
{
public:
    // Rate of the oversampled stage.
    virtual void prepare (double rate) = 0;
    // Rate of the host-rate stage.
    virtual void prepareOutput (double) {}
    // One stereo sample at the oversampled rate, in place; numChannels 1 means mono.
    virtual void process (double& left, double& right, int numChannels) = 0;
    // One stereo sample at the host rate, in place.
    virtual void processOutput (double&, double&, int) {}

protected:
    // Effects live inline in their owner and are never deleted through this base.
    ~Effect() = default;
};
