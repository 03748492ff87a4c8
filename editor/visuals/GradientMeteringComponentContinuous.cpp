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

GradientMeteringComponentContinuous::Reading GradientMeteringComponentContinuous::read() const
{
    const float level = meterUnit (dataSource->getLevel());
    const float amount = meterUnit (dataSource->getAmount());
    const float mix = meterUnit (dataSource->getMix());
    if (drawsNothing (level, amount, mix))
        return {0.0f, 0.0f, 0.0f, getWidth(), getHeight()};
    return {level, amount, mix, getWidth(), getHeight()};
}

void GradientMeteringComponentContinuous::repaintIfChanged()
{
    if (dataSource == nullptr)
        return;

    const auto now = read();
    if (now.level == lastRepaint.level && now.amount == lastRepaint.amount &&
        now.mix == lastRepaint.mix && now.width == lastRepaint.width &&
        now.height == lastRepaint.height)
        return;

    lastRepaint = now;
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
