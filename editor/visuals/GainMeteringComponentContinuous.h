#pragma once

#include "MeterSources.h"
#include "visuals/LastRepaint.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the compressor's gain reduction as read from the engine at every paint; it
    remembers only what it last asked to repaint for. */
class GainMeteringComponentContinuous : public juce::Component
{
public:
    using DataSource = GainMeterSource;

    /** The source is not owned and must outlive the component; without one nothing is drawn. */
    explicit GainMeteringComponentContinuous (DataSource* source);

    void paint (juce::Graphics& g) override;

    /** Repaints only when the source's reading or the size differ from those of the last
        repaint asked for, so a settled meter draws no frames. */
    void repaintIfChanged();

    /** gainReduction and mix run from 0 to 1. */
    virtual void drawMeter (juce::Graphics& g, float gainReduction, float mix) = 0;

protected:
    /** Whether a reading draws nothing at all. Readings that still decay below what can be
        seen then count as settled; by default every reading draws something. */
    virtual bool drawsNothing (float gainReduction, float mix) const;

private:
    /** Gain reduction and mix, or zeros for a reading that draws nothing. */
    LastRepaint<2>::Readings read() const;

    DataSource* dataSource;
    LastRepaint<2> lastRepaint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMeteringComponentContinuous)
};
