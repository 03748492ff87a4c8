#include "CalibrateButton.h"

CalibrateButton::CalibrateButton (juce::Image filmstripImage, int cellCount)
    : juce::ToggleButton (juce::String())
    , filmstrip (std::move (filmstripImage))
    , frameCount (cellCount)
{
    for (int i = 0; i < frameCount; ++i)
        cells.add (filmstrip.getClippedImage ({0, i * cellHeight, cellWidth, cellHeight}));

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CalibrateButton::paint (juce::Graphics& g)
{
    // The cell always fills 86 x 28, whatever the button's own size.
    if (juce::isPositiveAndBelow (frame, cells.size()))
        g.drawImage (cells.getReference (frame), {0.0f, 0.0f, drawnWidth, drawnHeight},
                     juce::RectanglePlacement::stretchToFit);
}

void CalibrateButton::setOpen (bool open)
{
    // A rest state: a run still going would otherwise carry on from the new cell.
    stopTimer();
    frame = open ? lastFrame() : 0;
    direction = open ? -1 : 1;
    animating = false;
    repaint();
}

void CalibrateButton::timerCallback()
{
    // Clamped so that a run always reaches an end, whatever the cell count.
    frame = juce::jlimit (0, lastFrame(), frame + direction);
    animating = true;
    repaint();

    if (frame == 0)
    {
        animating = false;
        direction = 1;
        stopTimer();
    }
    else if (frame == lastFrame())
    {
        direction = -1;
        animating = false;
        stopTimer();
    }
}

int CalibrateButton::lastFrame() const
{
    return juce::jmax (0, frameCount - 1);
}
