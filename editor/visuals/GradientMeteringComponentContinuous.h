#pragma once

#include "MeterSources.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the output level as read from the engine at every paint; keeps no state of its
    own. */
class GradientMeteringComponentContinuous : public juce::Component
{
public:
    using DataSource = LevelMeterSource;

    /** The source is not owned and must outlive the component; without one nothing is drawn. */
    explicit GradientMeteringComponentContinuous (DataSource* source);

    void paint (juce::Graphics& g) override;

    /** level, amount and mix run from 0 to 1. */
    virtual void drawMeter (juce::Graphics& g, float level, float amount, float mix) = 0;

private:
    DataSource* dataSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GradientMeteringComponentContinuous)
};
