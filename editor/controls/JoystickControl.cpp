/*
 * Runs the XY pad and its static background. Painting reads both parameters' normalised values
 * from the value tree state, turns them into a knob centre and stores it for later hit tests.
 * Presses and drags go the other way, turning a pixel into 0 to 100 and writing it through the
 * parameter manager inside change gestures. Parameter notices on the message thread repaint at
 * once; notices from other threads set an atomic flag that a 30 ms timer turns into a repaint.
 */
#include "JoystickControl.h"

#include <cmath>

namespace
{
// Drawing places the knob 1.25 px further in than the mouse mapping and over a span
// 0.25 px shorter; the truncation keeps the knob on whole pixels plus that offset.
constexpr double knobDrawOffset = 1.25;
constexpr double knobDrawSpanTrim = 0.25;

const juce::Colour knobFill{0xfffcfcfc};
const juce::Colour knobOutline{0xff414141};
const juce::Colour crossHair{0xff424242};

// Example for a 200 px pad with a 19 px knob at proportion 0.5: span 181 - 0.25 = 180.75,
// trunc(90.375) = 90, and the centre is 90 + 9.5 + 1.25 = 100.75. Proportion 0 gives 10.75 and
// proportion 1 gives 190.75.
float knobCentreOnAxis (int size, float diameter, float proportion)
{
    // jmax stops a pad smaller than the knob from giving a negative span. The trim then leaves
    // -0.25, and any proportion from 0 to 1 truncates that to 0.
    const double span =
        static_cast<double> (juce::jmax (static_cast<float> (size) - diameter, 0.0f)) -
        knobDrawSpanTrim;
    const double steps = std::trunc (span * static_cast<double> (proportion));
    return static_cast<float> (steps + static_cast<double> (diameter / 2) + knobDrawOffset);
}

/** 0 to 1 along an axis from a pixel position. A pad no larger than the knob has no span,
    so only the side of the knob's half diameter counts. */
float fractionOnAxis (int pixel, float offset, float span)
{
    // Example: pixel 100 on a 200 px pad gives (100 - 9.5) / 181 = 0.5. Pixels closer to the edge
    // than half the knob clamp to 0 or 1.
    const float distance = static_cast<float> (pixel) - offset;
    if (span <= 0.0f)
        return distance < 0.0f ? 0.0f : 1.0f;
    return juce::jlimit (0.0f, 1.0f, distance / span);
}
} // namespace

//==============================================================================
JoystickControl::JoystickBackground::JoystickBackground()
{
    // Neither this component nor any child takes clicks, so presses go through to the pad stacked
    // above it.
    setInterceptsMouseClicks (false, false);
    // Nothing here changes between frames, while the visuals stacked on top repaint
    // whenever the meters move and take this area with them.
    setBufferedToImage (true);
}

void JoystickControl::JoystickBackground::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int hw = w / 2;
    const int hh = h / 2;
    const auto opaque = crossHair;
    const auto clear = crossHair.withAlpha (static_cast<juce::uint8> (0));

    g.setColour (opaque);
    g.drawRect (0, 0, w, h, 1);

    // Each arm is a strip filled with a linear gradient between two points. Past either point the
    // gradient keeps its end colour.
    const auto fillArm = [&g] (juce::Rectangle<int> area, juce::Colour fromColour,
                               juce::Point<int> from, juce::Colour toColour, juce::Point<int> to)
    {
        g.setGradientFill (
            juce::ColourGradient (fromColour, from.toFloat(), toColour, to.toFloat(), false));
        g.fillRect (area);
    };

    // The top arm starts 20 px above the component, where clipping cuts it off. It is clear down
    // to y = 10 and fades to opaque at the centre. On a 200 px pad the vertical line is column 99.
    fillArm ({hw - 1, -20, 1, hh + 20}, clear, {hw, 10}, opaque, {hw, hh});
    // The bottom arm fades from opaque at the centre to clear exactly at the bottom edge. The top
    // arm instead reaches clear 10 px before its edge.
    fillArm ({hw - 1, hh, 1, hh + 20}, opaque, {hw, hh}, clear, {hw, h});
    // The left arm is clear up to x = 10 and opaque at the centre column. The right arm mirrors it
    // but only reaches clear at the far edge.
    fillArm ({0, hh, hw, 1}, clear, {10, hh}, opaque, {hw, hh});
    fillArm ({hw, hh, hw, 1}, opaque, {hw, hh}, clear, {w, hh});
}

//==============================================================================
JoystickControl::JoystickControl (const juce::String& xParamIdIn, const juce::String& yParamIdIn,
                                  HelpLabelHolder* helpLabelIn, const juce::String& helpTextIn,
                                  ParameterManager* parameterManagerIn)
    : helpLabel (helpLabelIn)
    , helpText (helpTextIn)
    , xParamId (xParamIdIn)
    , yParamId (yParamIdIn)
    , parameterManager (parameterManagerIn)
{
    // Only debug builds check this. Every other method uses the manager without a null test.
    jassert (parameterManager != nullptr);

    setRepaintsOnMouseActivity (true);

    // Without a value tree state no listeners are added, so automation never repaints the pad, and
    // normalisedValue reads 0 for both axes.
    if (parameterManager->valueTreeState != nullptr)
    {
        parameterManager->valueTreeState->addParameterListener (xParamId, this);
        parameterManager->valueTreeState->addParameterListener (yParamId, this);
    }

    // automationWatch is declared after automationPending, so it is destroyed first, and its timer
    // stops before the flag goes away.
    automationWatch.startTimer (30);
}

JoystickControl::~JoystickControl()
{
    // The framework calls listeners under a lock, so once these return no notice is in
    // flight on another thread.
    if (parameterManager->valueTreeState != nullptr)
    {
        parameterManager->valueTreeState->removeParameterListener (xParamId, this);
        parameterManager->valueTreeState->removeParameterListener (yParamId, this);
    }

    if (gesturesOpen)
        setGestures (false);
}

//==============================================================================
void JoystickControl::paint (juce::Graphics& g)
{
    // getValue is the 0 to 1 normalised value, so the knob's place does not depend on the
    // parameter's real range. Y is flipped because screen y grows downward, so 1 sits at the top.
    // lockY forces the top edge.
    const float nx = normalisedValue (xParamId);
    const float v =
        lockY ? 0.0f : static_cast<float> (1.0 - static_cast<double> (normalisedValue (yParamId)));

    // isOnKnob uses this stored centre. A parameter change that has not been painted yet is still
    // hit-tested at the old spot.
    knobCentre = {knobCentreOnAxis (getWidth(), knobDiameter, nx),
                  knobCentreOnAxis (getHeight(), knobDiameter, v)};

    const float thickness = highlighted ? 2.5f : 3.0f;
    // The square shrinks by half the stroke while its corner stays at centre minus radius. With a
    // 3 px stroke the side is 17.5, so the drawn circle's centre is 0.75 px up and left of
    // knobCentre.
    const float side = knobDiameter - thickness / 2;
    const juce::Rectangle<float> knob (knobCentre.x - knobDiameter / 2,
                                       knobCentre.y - knobDiameter / 2, side, side);

    g.setColour (knobFill);
    g.fillEllipse (knob);
    g.setColour (knobOutline);
    g.drawEllipse (knob, thickness);
}

//==============================================================================
void JoystickControl::mouseMove (const juce::MouseEvent& e)
{
    if (isOnKnob (e.position))
    {
        // Highlight first: the value callback reads the flag to decide what to show.
        if (!highlighted)
        {
            highlighted = true;
            repaint();
        }

        // Reports the values in the same 0 to 100 units that setFromMouse writes, rounded, not the
        // normalised values used for painting.
        if (onValueChange)
            onValueChange (juce::roundToInt (parameterManager->getParameterValue (xParamId)),
                           juce::roundToInt (parameterManager->getParameterValue (yParamId)), true);

        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        writeHelpText (helpLabel, helpText);
    }
    else
    {
        // This runs on every move off the knob, not only the first one, so the owner gets (0, 0,
        // false) repeatedly while the pointer roams the pad.
        if (onValueChange)
            onValueChange (0, 0, false);

        setMouseCursor (juce::MouseCursor::NormalCursor);

        if (highlighted)
        {
            highlighted = false;
            repaint();
        }

        writeHelpText (helpLabel, {});
    }
}

void JoystickControl::mouseDown (const juce::MouseEvent& e)
{
    // Ctrl lets a press anywhere on the pad grab the knob and jump it to the pointer. A plain
    // press off the knob starts no drag and opens no gestures.
    if (isOnKnob (e.position) || e.mods.isCtrlDown())
    {
        dragging = true;
        // The jump to the pointer is already part of the edit, so the host sees it
        // inside the gestures.
        setGestures (true);
        setFromMouse (e.getPosition(), true, true);
        repaint();
    }
    else
    {
        dragging = false;
    }

    // The parent gets the same event. Its coordinates are still relative to the pad.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e);
}

void JoystickControl::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;

    // During a drag, Alt holds X and Ctrl holds Y, so one axis can be moved alone. lockY holds Y
    // whatever the keys.
    setFromMouse (e.getPosition(), !e.mods.isAltDown(), !e.mods.isCtrlDown());
    repaint();
}

void JoystickControl::mouseUp (const juce::MouseEvent& e)
{
    highlighted = false;

    if (onValueChange)
        onValueChange (0, 0, false);

    // Only a press that started a drag opened gestures. A release after any other press ends
    // nothing.
    if (gesturesOpen)
        setGestures (false);

    if (auto* parent = getParentComponent())
        parent->mouseUp (e);
}

void JoystickControl::mouseExit (const juce::MouseEvent&)
{
    // Leaving the pad straight from the knob sends no move off the knob, which would leave
    // the highlight and the owner's read-outs on until the pointer came back.
    if (highlighted)
    {
        highlighted = false;
        repaint();
    }

    if (onValueChange)
        onValueChange (0, 0, false);

    writeHelpText (helpLabel, {});
}

void JoystickControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!isOnKnob (e.position))
        return;

    // The Y lock pins only the knob and the drag; a reset still restores the mix.
    setGestures (true);
    // Both resets sit inside one begin/end pair, so the host sees each change inside a gesture.
    resetToDefault (xParamId);
    resetToDefault (yParamId);
    setGestures (false);
}

//==============================================================================
void JoystickControl::parameterChanged (const juce::String& parameterID, float newValue)
{
    juce::ignoreUnused (parameterID, newValue);

    // repaint belongs to the message thread. From any other thread only the atomic flag is raised,
    // which never allocates or waits.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        automationPending = true;
        return;
    }

    repaint();
}

void JoystickControl::AutomationWatch::timerCallback()
{
    // exchange reads and clears the flag in one step, so a notice that lands between reading and
    // clearing is not lost. Several notices within one tick produce a single repaint.
    if (pad.automationPending.exchange (false))
        pad.repaint();
}

void JoystickControl::setFromMouse (juce::Point<int> position, bool updateX, bool updateY)
{
    const float offset = knobDiameter / 2;
    const float spanX = juce::jmax (static_cast<float> (getWidth()) - knobDiameter, 0.0f);
    // Example on a 200 x 200 pad: spans 181 and offset 9.5. A pointer at (100, 9) gives X 50, and
    // Y clamps to fraction 0, which is flipped to 100.
    const float spanY = juce::jmax (static_cast<float> (getHeight()) - knobDiameter, 0.0f);
    const bool moveY = updateY && !lockY;

    const float fx = fractionOnAxis (position.x, offset, spanX);
    const float fy = 1.0f - fractionOnAxis (position.y, offset, spanY);

    // Parameters are written in 0 to 100, not normalised. The manager is trusted to map that onto
    // each parameter.
    if (updateX)
        parameterManager->setParameterValue (xParamId, 100.0f * fx);

    if (moveY)
        parameterManager->setParameterValue (yParamId, 100.0f * fy);

    if (onValueChange)
    {
        // Axes that moved report the freshly computed value. Held axes report the stored value, so
        // the owner sees what the knob will show.
        const int x = updateX ? juce::roundToInt (100.0f * fx)
                              : juce::roundToInt (parameterManager->getParameterValue (xParamId));
        const int y = moveY ? juce::roundToInt (100.0f * fy)
                            : juce::roundToInt (parameterManager->getParameterValue (yParamId));
        onValueChange (x, y, true);
    }
}

//==============================================================================
bool JoystickControl::isOnKnob (juce::Point<float> position) const
{
    const auto offset = position - knobCentre;
    // The test is strictly inside grabRadius, 10 px by default, of the last painted centre. That
    // is slightly more than the 9.5 px knob radius, so the outline itself can be grabbed.
    return std::hypot (offset.x, offset.y) < static_cast<float> (grabRadius);
}

float JoystickControl::normalisedValue (const juce::String& id) const
{
    if (parameterManager->valueTreeState != nullptr)
        if (auto* parameter = parameterManager->valueTreeState->getParameter (id))
            return parameter->getValue();

    // With no state or no parameter of that ID the value is 0. That paints the knob at the left
    // and, unless lockY is set, at the bottom.
    return 0.0f;
}

void JoystickControl::setGestures (bool begin)
{
    // The flag changes even when there is no state, so mouseUp and the destructor do not try to
    // end the gestures again.
    gesturesOpen = begin;

    if (parameterManager->valueTreeState == nullptr)
        return;

    // A missing parameter is skipped and the other axis still gets its gesture.
    for (const auto* id : {&xParamId, &yParamId})
    {
        if (auto* parameter = parameterManager->valueTreeState->getParameter (*id))
        {
            if (begin)
                parameter->beginChangeGesture();
            else
                parameter->endChangeGesture();
        }
    }
}

void JoystickControl::resetToDefault (const juce::String& id)
{
    // Only IDs in the manager's specs are reset. An unknown ID is ignored and never reaches
    // getParamSpec.
    if (parameterManager->specs.count (id) != 0)
        parameterManager->setParameterValue (id, parameterManager->getParamSpec (id).defaultValue);
}
