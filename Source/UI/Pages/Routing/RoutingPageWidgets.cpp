// The routing page's own widgets: the route button and the key-range keyboard.

#include "UI/Pages/Routing/RoutingPage.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

#include <algorithm>

namespace vornith::ui
{
namespace
{
    const juce::Colour routeOnDot { 0xFFCF4747u };

    const juce::Colour whiteInRange { 0xFFCF9895u };
    const juce::Colour blackInRange { 0xFF8E4F50u };
    const juce::Colour whiteKey { 0xFFB9B7AEu };
    const juce::Colour blackKey { 0xFF232323u };
    const juce::Colour keyOutline { 0xFF393735u };
    const juce::Colour octaveInk { 0xFF262322u };

    /** How many white notes lie below `note`. */
    int whiteNotesBelow (int note) noexcept
    {
        // Each entry counts the white notes of the octave below that pitch class, so a black note
        // yields the index of the white key just to its right. Note 61 gives 5 * 7 + 1 = 36, the
        // same as note 62.
        constexpr int perPitchClass[12] { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };
        return (note / 12) * 7 + perPitchClass[note % 12];
    }
} // namespace

//==============================================================================
RoutingPage::RouteButton::RouteButton()
    : juce::Button ("route")
{
    setClickingTogglesState (true);
}

void RoutingPage::RouteButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const bool on = getToggleState();
    const auto r = getLocalBounds().toFloat().reduced (2.0f);

    g.setColour (on ? dark::raised : dark::ground);
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (dark::edge.withAlpha (over || down ? 1.0f : 0.65f));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (0.0f, r.getWidth() - 1.0f),
                            std::max (0.0f, r.getHeight() - 1.0f), 4.0f, 1.0f);

    g.setColour (on ? routeOnDot : dark::edge);
    g.fillEllipse (r.getX() + 14.0f, r.getY() + r.getHeight() / 2.0f - 3.0f, 6.0f, 6.0f);

    g.setColour (dark::ink.withAlpha (on ? 1.0f : 0.5f));
    g.fillPath (on ? onCaption : offCaption);
}

// Both captions are turned into paths here, so painting only picks one and fills it. The caption
// area is inset 25 px on each side, which keeps the text centred on the button and clear of the
// dot, whose right edge lies 20 px in.
void RoutingPage::RouteButton::resized()
{
    const auto r = getLocalBounds().toFloat().reduced (2.0f);
    const juce::Rectangle<float> caption (r.getX() + 25.0f, r.getY(), std::max (r.getWidth() - 50.0f, 0.0f), r.getHeight());
    const auto font = artworkFont (12.0f, printedFace);
    onCaption = menuTextPath ("ON", font, caption, juce::Justification::centred);
    offCaption = menuTextPath ("OFF", font, caption, juce::Justification::centred);
}

//==============================================================================
RoutingPage::KeyRange::KeyRange() = default;

RoutingPage::KeyRange::~KeyRange()
{
    endDrag();
}

bool RoutingPage::KeyRange::isBlack (int note) noexcept
{
    switch (note % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

// A black key is centred on the line between its white neighbours. With white keys 10 px wide,
// note 61 has 36 white notes below it and spans 356.9 to 363.1, around the line at 360. It
// overlaps both neighbours, so hit tests and painting must treat the two colours separately.
juce::Rectangle<float> RoutingPage::KeyRange::keyBounds (int note, float width, float height)
{
    const float k = width / (float) whiteKeyCount;
    const float below = (float) whiteNotesBelow (note);
    if (isBlack (note))
        return { (below - 0.31f) * k, 0.0f, 0.62f * k, 0.62f * height };
    return { below * k, 0.0f, k, height };
}

int RoutingPage::KeyRange::noteAt (juce::Point<float> point) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // A rectangle does not contain its right edge, so x is held just below the width; otherwise a
    // drag past the right end would match no key.
    point.x = juce::jlimit (0.0f, std::max (0.0f, w - 0.01f), point.x);

    // Black keys are tested first because the white rectangles run the full height beneath them.
    for (int note = 0; note < 128; ++note)
        if (isBlack (note) && keyBounds (note, w, h).contains (point))
            return note;
    for (int note = 0; note < 128; ++note)
        if (! isBlack (note) && keyBounds (note, w, h).contains (point))
            return note;
    // A drag may leave the keyboard above or below. Height is then ignored and the white key in
    // that column is taken.
    for (int note = 0; note < 128; ++note)
    {
        const auto key = keyBounds (note, w, h);
        if (! isBlack (note) && point.x >= key.getX() && point.x < key.getRight())
            return note;
    }
    // With zero width every key is empty and x is clamped to 0, so the result is note 0.
    return point.x <= 0.0f ? 0 : 127;
}

// Stores the bounds as given, without ordering them, and does not call onRangeChanged, so setting
// the range from outside causes no echo.
void RoutingPage::KeyRange::setRange (int newLow, int newHigh)
{
    if (newLow == low && newHigh == high)
        return;
    low = newLow;
    high = newHigh;
    repaint();
}

void RoutingPage::KeyRange::endDrag()
{
    if (! dragging)
        return;
    // Cleared before the callback, so a nested endDrag returns at once and each drag reports its
    // end once, whether by mouse release or by destruction.
    dragging = false;
    if (onDragEnded)
        onDragEnded();
}

// The range spans the pressed key and the current one, whichever is lower. With anchor 60, moving
// to 55 gives 55 to 60, and moving on to 64 gives 60 to 64. The callback runs even when the range
// is unchanged.
void RoutingPage::KeyRange::selectTowards (juce::Point<float> position)
{
    const int note = noteAt (position);
    const int newLow = std::min (note, anchor);
    const int newHigh = std::max (note, anchor);
    setRange (newLow, newHigh);
    if (onRangeChanged)
        onRangeChanged (newLow, newHigh);
}

void RoutingPage::KeyRange::mouseDown (const juce::MouseEvent& event)
{
    dragging = true;
    anchor = noteAt (event.position);
    if (onDragStarted)
        onDragStarted();
    // The flag is read again because the drag may have been ended during onDragStarted. Otherwise
    // a plain click already selects the single pressed note.
    if (dragging)
        selectTowards (event.position);
}

void RoutingPage::KeyRange::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging)
        selectTowards (event.position);
}

void RoutingPage::KeyRange::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void RoutingPage::KeyRange::paintKeys (juce::Graphics& g, bool black) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    for (int note = 0; note < 128; ++note)
    {
        if (isBlack (note) != black)
            continue;
        const auto key = keyBounds (note, w, h);
        const bool inRange = note >= low && note <= high;
        g.setColour (black ? (inRange ? blackInRange : blackKey) : (inRange ? whiteInRange : whiteKey));
        g.fillRect (key);
        g.setColour (keyOutline);
        g.drawRect (key, 0.7f);
    }
}

void RoutingPage::KeyRange::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto font = artworkFont (6.5f, printedFace);
    // Without this, every resize would add another set of names on top of the old ones.
    octaveNames.clear();
    for (int note = 0; note <= 120; note += 12)
    {
        const juce::Rectangle<float> area (keyBounds (note, w, h).getX(), h - 13.0f, 24.0f, 13.0f);
        octaveNames.addPath (menuTextPath (noteName (note), font, area, juce::Justification::centredLeft));
    }
}

void RoutingPage::KeyRange::paint (juce::Graphics& g)
{
    // White keys go first, since they would otherwise cover the black ones.
    paintKeys (g, false);
    paintKeys (g, true);
    g.setColour (octaveInk);
    g.fillPath (octaveNames);
}
} // namespace vornith::ui
