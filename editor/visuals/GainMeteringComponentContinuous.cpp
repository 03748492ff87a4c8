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

GainMeteringComponentContinuous::Reading GainMeteringComponentContinuous::read() const
{
    const float gainReduction = meterUnit (dataSource->getGainReduction());
    const float mix = meterUnit (dataSource->getMix());
    if (drawsNothing (gainReduction, mix))
        return {0.0f, 0.0f, getWidth(), getHeight()};
    return {gainReduction, mix, getWidth(), getHeight()};
}

void GainMeteringComponentContinuous::repaintIfChanged()
{
    if (dataSource == nullptr)
        return;

    const auto now = read();
    if (now.gainReduction == lastRepaint.gainReduction && now.mix == lastRepaint.mix &&
        now.width == lastRepaint.width && now.height == lastRepaint.height)
        return;

    lastRepaint = now;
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
