#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pill at the bottom centre that opens and closes the tweak panel. It flips over
    between "tweak" and "close", one filmstrip cell per timer step. The editor starts the
    timer (16 ms) on a click and ignores clicks while `animating` is set. Its toggle state is
    never read. */
class CalibrateButton : public juce::ToggleButton, public juce::Timer
{
public:
    CalibrateButton (juce::Image filmstripImage, int cellCount);

    void paint (juce::Graphics& g) override;

    /** Jumps to the open (last cell) or closed (first cell) resting state. */
    void setOpen (bool open);

    void timerCallback() override;

    juce::Image filmstrip;
    /** Set by every timer step, cleared at either end and by setOpen. */
    bool animating = false;
    int frameCount;
    int frame = 0;
    /** +1 while the next run opens, -1 while it closes. */
    int direction = 1;

    /** One cell of the filmstrip, in its pixels, and the size it is drawn at. */
    static constexpr int cellWidth = 258;
    static constexpr int cellHeight = 84;
    static constexpr float drawnWidth = 86.0f;
    static constexpr float drawnHeight = 28.0f;

private:
    int lastFrame() const;

    // Each cell is cut out once: the OpenGL renderer keeps one texture per image object.
    juce::Array<juce::Image> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrateButton)
};
