#include "GradientMeteringComponentContinuous.h"

#include "visuals/MeterValue.h"

GradientMeteringComponentContinuous::GradientMeteringComponentContinuous (DataSource* source)
    : dataSource (source)
{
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
