#pragma once

#include "visuals/GradientMeteringComponentContinuous.h"

/** A glowing disc that grows and brightens with the output level. */
class GradientGraphComponent : public GradientMeteringComponentContinuous
{
public:
    explicit GradientGraphComponent (DataSource* source);

    /** Only the level shapes the disc. */
    void drawMeter (juce::Graphics& g, float level, float amount, float mix) override;

protected:
    /** Every colour of the disc rounds to full transparency. */
    bool drawsNothing (float level, float amount, float mix) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GradientGraphComponent)
};
