/*
 * Paints the one-shot panel's buttons, sliders and call-out boxes through the callbacks JUCE makes
 * while drawing a component. For a text button JUCE calls drawButtonBackground first and
 * drawButtonText second, so the icon or caption lies on top of the fill and frame. Fixed colours
 * come from constants, while the accent is fetched from the skin storage inside the drawing calls.
 * The icon shapes are plain paths built around a centre point, and drawButtonText chooses between
 * them and a caption by component ID.
 */
#include "UI/Panels/OneShotPanelLook.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
namespace
{
constexpr juce::uint32 trackFill = 0xFF0E100Fu;
constexpr juce::uint32 thumbFill = 0xFF858B88u;
constexpr juce::uint32 thumbOutline = 0xFFB4BBB7u;
constexpr juce::uint32 thumbLine = 0xFFC8CECAu;
} // namespace

// The list background, outline and scroll bar thumb are looked up by colour id, so they are
// registered once here. Only fixed colours belong here: an accent stored at construction would not
// follow a skin change.
OneShotPanelLook::OneShotPanelLook()
{
    setColour (juce::ListBox::backgroundColourId, juce::Colour (bodyColour));
    setColour (juce::ListBox::outlineColourId, juce::Colour (lineColour));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (secondaryTextColour));
}

// A component keeps only a pointer to its look, so the look must outlive it; a function-local
// static lives until the process ends and is initialised once, even with several threads.
OneShotPanelLook& OneShotPanelLook::shared()
{
    static OneShotPanelLook look;
    return look;
}

// Returns a copy, so a caller that stores it keeps the old colour after a skin change; call this
// while painting.
juce::Colour OneShotPanelLook::accent()
{
    return skin::ActiveSkinPalette::storage().palette.menuAccent;
}

// The background colour JUCE passes in is ignored. Pressing tints the fill only, whereas a toggled
// button gets both the tint and an accent frame.
void OneShotPanelLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    const bool toggled = button.getToggleState();
    const bool on = down || toggled;
    // Half a pixel is left free on each side because the 1 pixel frame is centred on the edge. A
    // 40 by 20 button gets an area from 0.5 to 39.5 across, and its frame then reaches exactly
    // from 0 to 40 without being clipped.
    const auto area = button.getLocalBounds().toFloat().withSizeKeepingCentre ((float) button.getWidth() - 1.0f,
                                                                                (float) button.getHeight() - 1.0f);
    if (on)
        g.setColour (accent().withAlpha (0.23f));
    else
        g.setColour (juce::Colour (highlighted ? hoverColour : bodyColour));
    g.fillRoundedRectangle (area, 3.0f);

    g.setColour (toggled ? accent() : juce::Colour (lineColour));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

// Two open lines in an 8 by 8 square; they enclose no area, so the path has to be stroked, not
// filled.
juce::Path OneShotPanelLook::closeCross (juce::Point<float> c)
{
    juce::Path cross;
    cross.startNewSubPath (c.x - 4.0f, c.y - 4.0f);
    cross.lineTo (c.x + 4.0f, c.y + 4.0f);
    cross.startNewSubPath (c.x + 4.0f, c.y - 4.0f);
    cross.lineTo (c.x - 4.0f, c.y + 4.0f);
    return cross;
}

// A closed outline meant for filling. It runs from 8 left of the centre to 1 right of it, which
// leaves room for speakerArc.
juce::Path OneShotPanelLook::speakerBody (juce::Point<float> c)
{
    juce::Path body;
    body.startNewSubPath (c.x - 8.0f, c.y - 3.0f);
    body.lineTo (c.x - 4.0f, c.y - 3.0f);
    body.lineTo (c.x + 1.0f, c.y - 7.0f);
    body.lineTo (c.x + 1.0f, c.y + 7.0f);
    body.lineTo (c.x - 4.0f, c.y + 3.0f);
    body.lineTo (c.x - 8.0f, c.y + 3.0f);
    body.closeSubPath();
    return body;
}

// The control point is 8 to the right, but a quadratic curve only goes halfway towards it: the
// arc's outermost point is at c.x + 6.
juce::Path OneShotPanelLook::speakerArc (juce::Point<float> c)
{
    juce::Path arc;
    arc.startNewSubPath (c.x + 4.0f, c.y - 4.0f);
    arc.quadraticTo (c.x + 8.0f, c.y, c.x + 4.0f, c.y + 4.0f);
    return arc;
}

void OneShotPanelLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.isEnabled() ? juce::Colour (textColour)
                                    : juce::Colour (secondaryTextColour).withMultipliedAlpha (0.5f));
    const auto bounds = button.getLocalBounds().toFloat();
    const auto centre = bounds.getCentre();
    const auto& id = button.getComponentID();

    // The icon buttons return before the caption code, so a text set on them is not drawn.
    if (id == "oneshot.close")
    {
        g.strokePath (closeCross (centre),
                      juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }
    if (id == "oneshot.audition")
    {
        g.fillPath (speakerBody (centre));
        g.strokePath (speakerArc (centre), juce::PathStrokeType (1.5f));
        return;
    }

    // The margins are 7 at the sides and 2 above and below. A button 10 wide would give -4, which
    // is raised to 0.
    const juce::Rectangle<float> area (bounds.getX() + 7.0f, bounds.getY() + 2.0f,
                                       std::max (0.0f, bounds.getWidth() - 14.0f),
                                       std::max (0.0f, bounds.getHeight() - 4.0f));
    g.fillPath (menuTextPath (button.getButtonText(), menuFont (9.0f, button.getToggleState()), area,
                              juce::Justification::centred));
}

// `position` is the thumb's centre in pixels, not the slider's value. The style and the two range
// positions are ignored, and the track is always drawn horizontally at mid-height.
void OneShotPanelLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Disabled sliders are faded by scaling the alpha of every colour used below, the accent
    // included.
    const float alpha = slider.isEnabled() ? 1.0f : 0.3f;
    const auto colour = [alpha] (juce::uint32 argb) { return juce::Colour (argb).withMultipliedAlpha (alpha); };
    const auto accentColour = accent().withMultipliedAlpha (alpha);
    const float cy = (float) y + (float) height * 0.5f;

    const juce::Rectangle<float> track ((float) x, cy - 2.0f, (float) width, 4.0f);
    g.setColour (colour (trackFill));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (colour (lineColour));
    g.drawRoundedRectangle (track, 2.0f, 1.0f);

    g.setColour (accentColour);
    // The accent bar runs from the track's left end to the thumb: with x at 10 and the position at
    // 60 it is 50 wide. A position left of the track gives an empty bar.
    g.fillRoundedRectangle ((float) x, cy - 1.0f, std::max (0.0f, position - (float) x), 2.0f, 1.0f);

    const juce::Rectangle<float> thumb (position - 5.0f, cy - 5.0f, 10.0f, 10.0f);
    g.setColour (colour (thumbFill));
    g.fillRoundedRectangle (thumb, 1.0f);
    const bool active = slider.isMouseOverOrDragging();
    g.setColour (active ? accentColour : colour (thumbOutline));
    g.drawRoundedRectangle (thumb, 1.0f, 0.8f);

    g.setColour (colour (thumbLine));
    g.drawLine (position - 3.0f, cy - 3.0f, position + 3.0f, cy - 3.0f, 0.7f);
    g.setColour (accentColour);
    g.fillRoundedRectangle (position - 1.0f, cy - 3.0f, 2.0f, 6.0f, 0.3f);
}

// The cache image is left unused, so the box is filled and outlined afresh at each paint.
void OneShotPanelLook::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& outline,
                                                 juce::Image&)
{
    g.setColour (juce::Colour (bodyColour));
    g.fillPath (outline);
    g.setColour (juce::Colour (lineColour));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}
} // namespace vornith::ui
