/*
 * Draws buttons, knobs, modulation rings and route badges as thin outlines, and keeps tooltips
 * inside their parent. A slider's paint arrives at drawRotarySlider, which packs the slider's
 * state into a RotaryState and calls the virtual drawRotary, so a derived look can replace the
 * drawing alone. drawModulationRing works out the knob circle from its area just as drawRotary
 * does; both must be given the same area for the ring to sit around the knob. Line widths are
 * multiples of a hairline measured from the graphics context at each paint.
 */
#include "UI/Look/QuarmeloLookAndFeel.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Hairline.h"
#include "UI/Look/WireColours.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <algorithm>

namespace vornith::wireframe
{
namespace
{
constexpr float pointerLength = 0.68f;
constexpr float ringGap = 3.5f;

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// The two distances are measured from the centre along one angle, so starting at 0 gives a knob
// pointer and starting beyond the radius gives a mark outside the rim.
juce::Path radialTick (juce::Point<float> centre, float from, float to, float angle)
{
    juce::Path tick;
    tick.startNewSubPath (pointOnScale (centre, from, angle));
    tick.lineTo (pointOnScale (centre, to, angle));
    return tick;
}

// Strokes in the colour already set. Butt ends make the arc stop exactly at the sweep's angles,
// where drawModulationRing puts its end ticks.
void strokeRingArc (juce::Graphics& g, juce::Point<float> centre, float radius, const RingSweep& sweep, float width)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, sweep.startAngle, sweep.endAngle, true);
    const juce::PathStrokeType stroke (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    if (! sweep.dashed)
    {
        g.strokePath (arc, stroke);
        return;
    }

    const float dashes[] { 6.0f, 6.0f };
    juce::Path dashed;
    // The result is the outline of the dashes, already as wide as the stroke, so it is filled;
    // stroking it would draw a border around each dash. The 2 is the number of entries in the dash
    // array: 6 units drawn, 6 left out.
    stroke.createDashedStroke (dashed, arc, dashes, 2);
    g.fillPath (dashed);
}
} // namespace

// Fills in the colours that are looked up by ID: controls and text editors are black on white,
// popup menus dark.
QuarmeloLookAndFeel::QuarmeloLookAndFeel()
{
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF000000u));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFF000000u));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFFF2F2F2u));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF000000u));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF000000u));
    setColour (juce::PopupMenu::backgroundColourId, ui::dark::ground.withAlpha (0.99f));
    setColour (juce::PopupMenu::textColourId, ui::dark::ink);
    setColour (juce::PopupMenu::headerTextColourId, ui::dark::coolGrey);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ui::dark::raised);
    // Taken once: a skin mounted later recolours the menus of looks built after it.
    setColour (juce::PopupMenu::highlightedTextColourId, skin::ActiveSkinPalette::storage().palette.menuAccent);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFF000000u));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF000000u));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF000000u));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFFDEDEDEu));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFF000000u));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFF000000u));
}

// The colour passed in is ignored in favour of wireColours, so setting a button's buttonColourId
// does not change this background. Fill and outline share one inset rectangle, which keeps their
// edges together.
void QuarmeloLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    const float hairline = hairlineWidth (g);
    const auto outline = insetForOutline (button.getLocalBounds().toFloat(), hairline);
    auto wire = wireColours (button.isEnabled());

    // A disabled button keeps its own fill under the mouse, so it does not seem to respond.
    if (button.isEnabled() && (over || down))
        wire.fill = juce::Colour (0xFFEEEEEEu);

    g.setColour (wire.fill);
    g.fillRoundedRectangle (outline, 3.0f);
    g.setColour (wire.stroke);
    g.drawRoundedRectangle (outline, 3.0f, hairline);
}

void QuarmeloLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto area = textAreaInFrame (g, button.getLocalBounds(), { 4, 2 });
    drawEngravedText (g, button.getButtonText(), area, 9.0f, 1.2f, button.isEnabled() ? 1.0f : 0.45f,
                      juce::Justification::centred);
}

void QuarmeloLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosition,
                                            float, float, juce::Slider& slider)
{
    // The start and end angles handed in are unused: the sweep comes from knobAngle, whatever
    // rotary range the slider has set. The detent count is a property on the slider, and without
    // it the 0 means no detent marks.
    const RotaryState state { sliderPosition, (int) slider.getProperties().getWithDefault ("quarmelo-detent-count", 0),
                              slider.isEnabled(), slider.isMouseButtonDown (false) };
    drawRotary (g, juce::Rectangle<int> (x, y, width, height).toFloat(), state);
}

juce::Rectangle<int> QuarmeloLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                                            juce::Rectangle<int> parentArea)
{
    auto bounds = juce::LookAndFeel_V4::getTooltipBounds (tipText, screenPosition, parentArea);
    // The size is cut to the parent's before anything is moved. With a tooltip no larger than its
    // parent, the four corrections below cannot push it out at the opposite side.
    bounds.setSize (std::clamp (bounds.getWidth(), 0, std::max (0, parentArea.getWidth())),
                    std::clamp (bounds.getHeight(), 0, std::max (0, parentArea.getHeight())));

    // In a parent spanning 0 to 400, a tooltip 120 wide proposed at x 330 would end at 450 and is
    // moved to 280.
    if (bounds.getRight() > parentArea.getRight())
        bounds.setX (parentArea.getRight() - bounds.getWidth());
    if (bounds.getBottom() > parentArea.getBottom())
        bounds.setY (parentArea.getBottom() - bounds.getHeight());
    if (bounds.getX() < parentArea.getX())
        bounds.setX (parentArea.getX());
    if (bounds.getY() < parentArea.getY())
        bounds.setY (parentArea.getY());

    return bounds;
}

void QuarmeloLookAndFeel::drawRotary (juce::Graphics& g, juce::Rectangle<float> area, const RotaryState& state)
{
    const float hairline = hairlineWidth (g);
    const auto knob = knobCircleIn (area, hairline);
    const auto wire = wireColours (state.enabled);

    g.setColour (wire.fill);
    g.fillEllipse (knob.square);

    // Rim, pointer and detent marks are gathered in one path and stroked once, so they share a
    // colour and width. For a radius of 20 the pointer ends 13.6 from the centre.
    juce::Path lines;
    lines.addEllipse (knob.square);
    lines.addPath (radialTick (knob.centre, 0.0f, pointerLength * knob.radius, knobAngle (state.position)));

    // A single detent has no range to divide and would make the divisor below zero. Three detents
    // fall at positions 0, 0.5 and 1, and their marks straddle the radius at which the modulation
    // ring runs.
    if (state.detents > 1)
        for (int i = 0; i < state.detents; ++i)
            lines.addPath (radialTick (knob.centre, knob.radius + 2.0f, knob.radius + 5.5f,
                                       knobAngle ((float) i / (float) (state.detents - 1))));

    g.setColour (wire.stroke);
    g.strokePath (lines, roundStroke (hairline));
}

// Layers the arc, its end ticks, the marker and the badge in that order, so the later ones stay
// readable where they overlap.
void QuarmeloLookAndFeel::drawModulationRing (juce::Graphics& g, juce::Rectangle<float> area, const ModRingArc& arc)
{
    const float hairline = hairlineWidth (g);
    const auto knob = knobCircleIn (area, hairline);
    const float ringRadius = knob.radius + ringGap;
    const auto sweep = ringSweepFor (arc);

    if (sweep.isVisible())
    {
        g.setColour (juce::Colours::black.withAlpha (arc.hovered ? 1.0f : 0.55f));
        strokeRingArc (g, knob.centre, ringRadius, sweep, hairline * (arc.hovered ? 3.5f : 2.5f));

        // The ticks keep the arc's colour, faded unless hovered, since none is set in between.
        // They reach 1.5 units to either side of the ring's radius.
        juce::Path ends;
        ends.addPath (radialTick (knob.centre, ringRadius - 1.5f, ringRadius + 1.5f, sweep.startAngle));
        ends.addPath (radialTick (knob.centre, ringRadius - 1.5f, ringRadius + 1.5f, sweep.endAngle));
        g.strokePath (ends, roundStroke (hairline));
    }

    // Tested apart from the sweep, so an assigned knob still shows its marker when there is no
    // visible arc. Full black is set again because the arc may have left a faded colour.
    if (arc.assigned)
    {
        g.setColour (juce::Colours::black);
        g.strokePath (radialTick (knob.centre, ringRadius - 2.0f, ringRadius + 3.0f, knobAngle (arc.marker)),
                      roundStroke (2.0f * hairline));
    }

    if (arc.extraRoutes > 0)
        drawModulationBadge (g, knob.centre, knob.radius, arc.extraRoutes, hairline);
}

void QuarmeloLookAndFeel::drawModulationBadge (juce::Graphics& g, juce::Point<float> centre, float radius, int count,
                                               float strokeWidth)
{
    // The badge stays 10 units across whatever the knob's size; the radius only helps to place it.
    const auto circle = juce::Rectangle<float> (10.0f, 10.0f).withCentre (badgeCentre (centre, radius));

    g.setColour (juce::Colours::white);
    g.fillEllipse (circle);
    g.setColour (juce::Colours::black);
    g.drawEllipse (circle, strokeWidth);

    // Text areas are integer rectangles, so the corner is rounded while the size stays 10: a
    // circle starting at x 41.6 has its text area start at 42.
    const juce::Rectangle<int> textArea (juce::roundToInt (circle.getX()), juce::roundToInt (circle.getY()), 10, 10);
    // The badge shows a single character: a count of 9 prints "9" and 10 prints "+".
    drawEngravedText (g, count > 9 ? juce::String ("+") : juce::String (count), textArea, 8.0f, 1.0f, 0.85f,
                      juce::Justification::centred);
}
} // namespace vornith::wireframe
