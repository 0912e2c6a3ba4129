/*
 * Draws a die face whose five pips turn while a roll is running. animateRoll notes the start time
 * and starts the timer, advanceRoll turns elapsed time into a phase from 0 to 1 and stores it as a
 * component property, and paintButton derives the rotation from that property.
 */
#include "UI/Pages/Main/OneNoteDice.h"

#include "UI/Pages/Main/PerformanceSurfaces.h"

namespace vornith::ui::r73
{
namespace
{
const juce::Identifier phaseProperty { "one.note.roll.phase" };
const juce::Colour pipColour { 0xFFEEE9DB };

juce::Colour bodyColour (bool highlighted, bool down)
{
    if (down)
        return juce::Colour (0xFF737E74);
    return juce::Colour (highlighted ? 0xFF505B52 : 0xFF323C35);
}
} // namespace

OneNoteDice::OneNoteDice (std::function<double()> clockToUse)
    : juce::TextButton ("Randomize"), clock (std::move (clockToUse))
{
    // A caller can pass its own clock to control the roll's timing; it has to count in
    // milliseconds.
    if (clock == nullptr)
        clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    setTooltip ("Randomize");
    getProperties().set (phaseProperty, 0.0);
}

float OneNoteDice::rollPhase() const
{
    return (float) (double) getProperties()[phaseProperty];
}

void OneNoteDice::animateRoll()
{
    // Calling this during a roll restarts it from phase 0.
    rollStart = clock();
    getProperties().set (phaseProperty, 0.0);
    startTimerHz (framesPerSecond);
    repaint();
}

void OneNoteDice::advanceRoll()
{
    const auto phase = (clock() - rollStart) / rollMilliseconds;
    // Capped so that a late last tick still paints exactly the end position before the timer
    // stops.
    getProperties().set (phaseProperty, std::min (phase, 1.0));
    repaint();
    if (phase >= 1.0)
        stopTimer();
}

void OneNoteDice::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto side = juce::Point<float> (std::max ((float) getWidth() - 4.0f, 0.0f),
                                          std::max ((float) getHeight() - 4.0f, 0.0f));
    const juce::Rectangle<float> body (2.5f, 2.5f, std::max (side.x - 1.0f, 0.0f), std::max (side.y - 1.0f, 0.0f));

    g.setColour (bodyColour (highlighted, down));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (pipColour);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);

    const juce::Point<float> centre (2.0f + side.x / 2.0f, 2.0f + side.y / 2.0f);
    // Sizes follow the width alone: at 40 by 40 side is 36, so pips are 4.32 across and 10.08 from
    // the centre at (20, 20).
    const auto diameter = 0.12f * side.x;
    const auto offset = 0.28f * side.x;
    const juce::Point<float> pips[] = { { 0.0f, 0.0f }, { -offset, -offset }, { offset, -offset },
                                        { -offset, offset }, { offset, offset } };

    // Only the pips turn; the body is already drawn, and the saved state removes the rotation
    // afterwards.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (oneNoteDiceRotation (rollPhase()), centre.x, centre.y));
    for (const auto& pip : pips)
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre + pip));
}
} // namespace vornith::ui::r73
