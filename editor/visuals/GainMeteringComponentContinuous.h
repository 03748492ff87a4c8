#pragma once

#include "MeterSources.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the compressor's gain reduction as read from the engine at every paint; keeps no
    state of its own. */
class GainMeteringComponentContinuous : public juce::Component
{
public:
    using DataSource = GainMeterSource;

    /** The source is not owned and must outlive the component; without one nothing is drawn. */
    explicit GainMeteringComponentContinuous (DataSource* source);

    void paint (juce::Graphics& g) override;

    /** gainReduction and mix run from 0 to 1. */
    virtual void drawMeter (juce::Graphics& g, float gainReduction, float mix) = 0;

private:
    DataSource* dataSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMeteringComponentContinuous)
};
