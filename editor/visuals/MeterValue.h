#pragma once

/** A meter reading made safe to draw with: 0 to 1, and 0 for anything that is not a number. */
inline float meterUnit (float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}
