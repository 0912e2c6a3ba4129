// The instrument look's panels, switches, tabs, keys, meters, handles and
// icons: white shapes with one-pixel black outlines, paler when disabled.

#include "UI/Look/QuarmeloLookAndFeel.h"

#include "UI/Look/Hairline.h"
#include "UI/Look/WireColours.h"

#include <cmath>
#include <limits>

namespace vornith::wireframe
{
namespace
{
const juce::Colour selectedCell { 0xFFE8E8E8u };

juce::Rectangle<float> circleAt (float left, float top, float diameter)
{
    return { left, top, diameter, diameter };
}

// The gradient runs between opposite corners of the bounding box, so light seems to fall from the
// top left; swapping the two colours makes a face look pushed in.
void fillWithGradient (juce::Graphics& g, juce::Rectangle<float> circle, juce::Colour from, juce::Colour to)
{
    g.setGradientFill (juce::ColourGradient (from, circle.getTopLeft(), to, circle.getBottomRight(), false));
    g.fillEllipse (circle);
}

// The path scaled to fit the area, keeping its proportions, centred. A flat
// path (a straight line) is fitted along its one dimension; a point, or an
// area without room, draws nothing.
juce::Path fittedInto (const juce::Path& path, juce::Rectangle<float> area)
{
    const auto bounds = path.getBounds();
    constexpr float unbounded = std::numeric_limits<float>::max();
    const float scaleX = bounds.getWidth() > 0.0f ? area.getWidth() / bounds.getWidth() : unbounded;
    const float scaleY = bounds.getHeight() > 0.0f ? area.getHeight() / bounds.getHeight() : unbounded;
    const float scale = std::min (scaleX, scaleY);

    if (area.isEmpty() || scale == unbounded)
        return {};

    auto placed = path;
    // The path's centre is moved to the origin first, so that scaling leaves it there for the last
    // step to carry to the area's centre.
    placed.applyTransform (juce::AffineTransform::translation (-bounds.getCentre())
                               .scaled (scale)
                               .translated (area.getCentre()));
    return placed;
}

// Rounded because drawDisplayText takes whole pixels. The name keeps 3 clear at each side and 1
// above and below, so a cell 40.6 wide leaves 41 - 6 = 35.
juce::Rectangle<int> tabNameArea (float cellX, float cellY, float cellWidth, float cellHeight)
{
    return { juce::roundToInt (cellX) + 3, juce::roundToInt (cellY) + 1, std::max (0, juce::roundToInt (cellWidth) - 6),
             std::max (0, juce::roundToInt (cellHeight) - 2) };
}
} // namespace

void QuarmeloLookAndFeel::drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, bool enabled)
{
    const float hairline = hairlineWidth (g);
    const auto outline = insetForOutline (area, hairline);
    const auto wire = wireColours (enabled);

    g.setColour (wire.fill);
    g.fillRoundedRectangle (outline, cornerRadius);
    g.setColour (wire.stroke);
    g.drawRoundedRectangle (outline, cornerRadius, hairline);
}

void QuarmeloLookAndFeel::drawSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool enabled)
{
    const float hairline = hairlineWidth (g);
    const auto track = insetForOutline (area, hairline);
    const auto wire = wireColours (enabled);

    g.setColour (wire.fill);
    g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
    g.setColour (wire.stroke);
    g.drawRoundedRectangle (track, track.getHeight() / 2.0f, hairline);

    const float thumb = track.getHeight() - 6.0f;
    const float thumbTop = track.getCentreY() - thumb / 2.0f;

    // On is a solid knob at the right in the outline colour; off is an outlined one at the left in
    // the fill colour, so the states differ by more than position.
    if (on)
    {
        g.setColour (wire.stroke);
        g.fillEllipse (circleAt (track.getRight() - 3.0f - thumb, thumbTop, thumb));
        return;
    }

    const auto knob = circleAt (track.getX() + 3.0f, thumbTop, thumb);
    g.setColour (wire.fill);
    g.fillEllipse (knob);
    g.setColour (wire.stroke);
    g.drawEllipse (knob, hairline);
}

void QuarmeloLookAndFeel::drawBypassButton (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool enabled, bool pressed)
{
    const float hairline = hairlineWidth (g);
    // Taking 2 off the shorter side leaves room for the shadow, which sits 1 lower than the body.
    // An area of 30 by 24 gives d = 22, with 1 free above and below.
    const float d = std::max (0.0f, std::min (area.getWidth(), area.getHeight()) - 2.0f);
    const auto origin = area.getCentre() - juce::Point<float> (d / 2.0f, d / 2.0f);
    const auto edge = enabled ? juce::Colour (0xFF303738u) : disabledStroke;

    g.setColour (edge.withAlpha (0.1f));
    g.fillEllipse (circleAt (origin.x, origin.y + 1.0f, d));

    const auto body = circleAt (origin.x, origin.y, d);
    fillWithGradient (g, body, juce::Colour (0xFFD4D7D4u), juce::Colour (0xFF969C99u));
    g.setColour (edge);
    g.drawEllipse (body, hairline);

    // The cap drops from 0.5 above its middle position to 1 below it, a travel of 1.5, and its
    // gradient turns round to match.
    const auto cap = circleAt (origin.x + 4.0f, origin.y + 4.0f + (pressed ? 1.0f : -0.5f), std::max (d - 8.0f, 0.0f));
    if (pressed)
        fillWithGradient (g, cap, juce::Colour (0xFFAAB0ACu), juce::Colour (0xFFD0D4CEu));
    else
        fillWithGradient (g, cap, juce::Colour (0xFFF5F4EDu), juce::Colour (0xFFBAC1BAu));
    g.setColour (edge.withAlpha (0.65f));
    g.drawEllipse (cap, hairline);

    // Centred across the body by its half width of 1.9. It reaches 4.3 down, past the top of a
    // released cap at 3.5, so it must be drawn after the cap.
    const auto lamp = circleAt (origin.x + d / 2.0f - 1.9f, origin.y + 0.5f, 3.8f);
    g.setColour (on && enabled ? juce::Colour (0xFF50B996u) : juce::Colour (0xFF424946u));
    g.fillEllipse (lamp);
    g.setColour (edge);
    g.drawEllipse (lamp, 0.7f * hairline);
}

void QuarmeloLookAndFeel::drawTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::StringArray& names,
                                   int selectedIndex, bool enabled)
{
    drawGlassPanel (g, area, 3.0f, enabled);

    const float hairline = hairlineWidth (g);
    const int count = names.size();
    // At least one cell is assumed, which avoids dividing by zero for an empty list. With a width
    // of 121, a hairline of 1 and three names, each cell is 40 wide.
    const float cellWidth = std::max (area.getWidth() - hairline, 0.0f) / (float) std::max (count, 1);
    const float cellHeight = std::max (area.getHeight() - hairline, 0.0f);
    const float left = area.getX() + hairline / 2.0f;
    const float top = area.getY() + hairline / 2.0f;
    const auto wire = wireColours (enabled);

    // Cell 0 is drawn even without names, so an empty tab still shows its selection.
    for (int i = 0; i < std::max (count, 1); ++i)
    {
        const float cellX = left + (float) i * cellWidth;

        if (i == selectedIndex)
        {
            const juce::Rectangle<float> highlight (cellX + 2.0f, top + 2.0f, std::max (0.0f, cellWidth - 4.0f),
                                                    std::max (0.0f, cellHeight - 4.0f));
            g.setColour (enabled ? selectedCell : disabledFill);
            g.fillRoundedRectangle (highlight, 2.0f);
            g.setColour (wire.stroke);
            g.drawRoundedRectangle (highlight, 2.0f, hairline);
        }

        if (i >= 1)
        {
            // Set again for each divider, because drawDisplayText leaves its own colour on g after
            // the previous name.
            g.setColour (wire.stroke);
            g.fillRect (juce::Rectangle<float> (cellX, top, hairline, cellHeight));
        }

        // With no names, names[0] gives an empty string, as StringArray does for an index out of
        // range.
        drawDisplayText (g, names[i], tabNameArea (cellX, top, cellWidth, cellHeight), 8.0f, 1.2f, enabled ? 1.0f : 0.45f,
                         juce::Justification::centred);
    }
}

void QuarmeloLookAndFeel::drawKeyboardKey (juce::Graphics& g, juce::Rectangle<float> area, bool blackKey, bool pressed,
                                           bool rightEdge)
{
    g.setColour (pressed ? juce::Colour (0xFFDEDEDEu) : blackKey ? juce::Colour (0xFFF5F5F5u) : juce::Colours::white);
    g.fillRect (area);
    g.setColour (ink);

    if (blackKey)
    {
        g.drawRect (juce::Rectangle<float> (area.getX() + 1.0f, area.getY() + 1.0f, std::max (0.0f, area.getWidth() - 2.0f),
                                            std::max (0.0f, area.getHeight() - 2.0f)),
                    2.0f);
        return;
    }

    // Half-pixel offsets put each one-pixel line on a single pixel row or column when the area
    // lies on whole pixels.
    const float left = area.getX() + 0.5f;
    const float right = area.getRight() - 0.5f;
    g.drawLine (left, area.getY(), left, area.getBottom(), 1.0f);
    g.drawLine (area.getX(), area.getY() + 0.5f, area.getRight(), area.getY() + 0.5f, 1.0f);
    g.drawLine (area.getX(), area.getBottom() - 0.5f, area.getRight(), area.getBottom() - 0.5f, 1.0f);

    // A white key otherwise leaves its right side open, since a neighbour drawn the same way
    // closes it with its own left edge; a key without one needs this line.
    if (rightEdge)
        g.drawLine (right, area.getY(), right, area.getBottom(), 1.0f);
}

void QuarmeloLookAndFeel::drawDragHandle (juce::Graphics& g, juce::Rectangle<float> area, bool active)
{
    g.setColour (ink.withAlpha (active ? 1.0f : 0.62f));

    for (const float offset : { -7.0f, 0.0f, 7.0f })
        g.fillEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ area.getCentreX(), area.getCentreY() + offset }));
}

void QuarmeloLookAndFeel::drawMeterBar (juce::Graphics& g, juce::Rectangle<float> area, float level)
{
    drawGlassPanel (g, area, 2.0f, true);

    const float height = area.getHeight() - 6.0f;
    // The bar grows from the bottom. In an area 106 high, level 0.25 lights 25 of the inner 100,
    // starting 78 below the top.
    const float lit = std::clamp (level, 0.0f, 1.0f) * height;
    g.setColour (juce::Colours::black.withAlpha (0.72f));
    g.fillRect (juce::Rectangle<float> (area.getX() + 3.0f, area.getY() + 3.0f + height - lit,
                                        std::max (0.0f, area.getWidth() - 6.0f), std::max (0.0f, lit)));
}

void QuarmeloLookAndFeel::drawIcon (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, bool active)
{
    // The margin of 2 makes room for half the 1.6 stroke. It is capped at half the area's size, so
    // a tiny area shrinks to nothing, and fittedInto then returns an empty path.
    const auto placed = fittedInto (path, area.reduced (std::min (2.0f, area.getWidth() / 2.0f),
                                                         std::min (2.0f, area.getHeight() / 2.0f)));
    g.setColour (active ? ink : disabledStroke);
    g.strokePath (placed, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void QuarmeloLookAndFeel::drawScreenGlyph (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, bool active)
{
    // A filled glyph has no stroke to spill over, so it may use the whole area.
    const auto placed = fittedInto (path, area);
    g.setColour (ink.withAlpha (active ? 1.0f : 0.35f));
    g.fillPath (placed);
}
} // namespace vornith::wireframe
