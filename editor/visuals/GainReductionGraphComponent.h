#pragma once

#include "visuals/GainMeteringComponentContinuous.h"

/** Three rings that fade in and contract as the compressor reduces the gain. */
class GainReductionGraphComponent : public GainMeteringComponentContinuous
{
public:
    explicit GainReductionGraphComponent (DataSource* source);

    void drawMeter (juce::Graphics& g, float gainReduction, float mix) override;

protected:
    /** Every ring's colour rounds to full transparency. */
    bool drawsNothing (float gainReduction, float mix) const override;

private:
    juce::Colour ringColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionGraphComponent)
};
