#include "GainMeteringComponentContinuous.h"

#include "visuals/MeterValue.h"

GainMeteringComponentContinuous::GainMeteringComponentContinuous (DataSource* source)
    : dataSource (source)
{
}

void GainMeteringComponentContinuous::paint (juce::Graphics& g)
{
    if (dataSource == nullptr)
        return;

    const float mix = meterUnit (dataSource->getMix());
    const float gainReduction = meterUnit (dataSource->getGainReduction());
    drawMeter (g, gainReduction, mix);
}
