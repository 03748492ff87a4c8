#pragma once

#include "MeterSources.h"

/** Only the scope of the held-value interface that the editor's read-outs use. */
class MaxPeakMeter
{
public:
    using DataSource = MaxPeakSource;

    MaxPeakMeter() = delete;
};
