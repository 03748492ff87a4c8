#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** What a visual last asked to repaint for: its meter readings and its size. A visual
    repaints only when these change, so a settled meter draws no frames. */
template <size_t numReadings>
class LastRepaint
{
public:
    using Readings = std::array<float, numReadings>;

    /** Takes the new readings and size; true when they differ from the last ones taken. */
    bool update (const Readings& now, juce::Rectangle<int> size)
    {
        if (taken && now == readings && size == bounds)
            return false;

        taken = true;
        readings = now;
        bounds = size;
        return true;
    }

private:
    bool taken = false;
    Readings readings{};
    juce::Rectangle<int> bounds;
};
