/*
 * Base meter that reads gain reduction and mix from a source through meterUnit and leaves their
 * drawing to a subclass's drawMeter. repaintIfChanged passes the reading and the bounds to
 * lastRepaint and repaints only when that reports a change. Readings that draw nothing are passed
 * as zeros, so all of them compare equal.
 */
#include "GainMeteringComponentContinuous.h"

#include "visuals/MeterValue.h"

GainMeteringComponentContinuous::GainMeteringComponentContinuous (DataSource* source)
    : dataSource (source)
{
}

bool GainMeteringComponentContinuous::drawsNothing (float, float) const
{
    return false;
}

LastRepaint<2>::Readings GainMeteringComponentContinuous::read() const
{
    const float gainReduction = meterUnit (dataSource->getGainReduction());
    const float mix = meterUnit (dataSource->getMix());
    if (drawsNothing (gainReduction, mix))
        return {};
    return {gainReduction, mix};
}

void GainMeteringComponentContinuous::repaintIfChanged()
{
    if (dataSource == nullptr)
        return;

    if (lastRepaint.update (read(), getLocalBounds()))
        repaint();
}

void GainMeteringComponentContinuous::paint (juce::Graphics& g)
{
    if (dataSource == nullptr)
        return;

    const float mix = meterUnit (dataSource->getMix());
    const float gainReduction = meterUnit (dataSource->getGainReduction());
    drawMeter (g, gainReduction, mix);
}
