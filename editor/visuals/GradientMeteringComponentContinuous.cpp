/*
 * Reads level, amount and mix from a source it does not own, each clamped by meterUnit.
 * repaintIfChanged compares these readings and the bounds with those of the last repaint. paint
 * reads the source again and hands the fresh values to drawMeter.
 */
#include "GradientMeteringComponentContinuous.h"

#include "visuals/MeterValue.h"

GradientMeteringComponentContinuous::GradientMeteringComponentContinuous (DataSource* source)
    : dataSource (source)
{
}

bool GradientMeteringComponentContinuous::drawsNothing (float, float, float) const
{
    return false;
}

LastRepaint<3>::Readings GradientMeteringComponentContinuous::read() const
{
    const float level = meterUnit (dataSource->getLevel());
    const float amount = meterUnit (dataSource->getAmount());
    const float mix = meterUnit (dataSource->getMix());
    // Every invisible reading becomes the same zeros, so a meter decaying below visibility stops
    // repainting.
    if (drawsNothing (level, amount, mix))
        return {};
    return {level, amount, mix};
}

void GradientMeteringComponentContinuous::repaintIfChanged()
{
    if (dataSource == nullptr)
        return;

    if (lastRepaint.update (read(), getLocalBounds()))
        repaint();
}

void GradientMeteringComponentContinuous::paint (juce::Graphics& g)
{
    if (dataSource == nullptr)
        return;

    const float mix = meterUnit (dataSource->getMix());
    const float amount = meterUnit (dataSource->getAmount());
    const float level = meterUnit (dataSource->getLevel());
    drawMeter (g, level, amount, mix);
}
