#pragma once

#include "MeterSources.h"
#include "visuals/LastRepaint.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the output level as read from the engine at every paint; it remembers only
    what it last asked to repaint for. */
class GradientMeteringComponentContinuous : public juce::Component
{
public:
    using DataSource = LevelMeterSource;

    /** The source is not owned and must outlive the component; without one nothing is drawn. */
    explicit GradientMeteringComponentContinuous (DataSource* source);

    void paint (juce::Graphics& g) override;

    /** Repaints only when the source's reading or the size differ from those of the last
        repaint asked for, so a settled meter draws no frames. */
    void repaintIfChanged();

    /** level, amount and mix run from 0 to 1. */
    virtual void drawMeter (juce::Graphics& g, float level, float amount, float mix) = 0;

protected:
    /** Whether a reading draws nothing at all. Readings that still decay below what can be
        seen then count as settled; by default every reading draws something. */
    virtual bool drawsNothing (float level, float amount, float mix) const;

private:
    /** Level, amount and mix, or zeros for a reading that draws nothing. */
    LastRepaint<3>::Readings read() const;

    DataSource* dataSource;
    LastRepaint<3> lastRepaint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GradientMeteringComponentContinuous)
};
