/*
 * Draws the preset bar's clickable parts and turns mouse events into callbacks. Each of the three
 * components gets its std::function at construction and calls it after releasedInside has accepted
 * the release, so whoever builds the part decides what a click does. Hover and press flags affect
 * painting alone. The look is held by reference and has to outlive the components.
 */
#include "UI/Presets/PresetBar.h"

#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui
{
namespace
{
const juce::Colour arrowInk (24, 24, 24);

bool releasedInside (const juce::Component& component, const juce::MouseEvent& event)
{
    // JUCE sends the mouseUp to the component where the press began, wherever the pointer is by
    // then, so dragging off before letting go cancels the click.
    return component.getLocalBounds().contains (event.getPosition());
}
} // namespace

//==============================================================================
PresetBar::ArrowButton::ArrowButton (wireframe::QuarmeloLookAndFeel& drawingLook, bool left,
                                     const juce::String& componentId, std::function<void()> click)
    : look (drawingLook), onClick (std::move (click)), pointsLeft (left)
{
    setComponentID (componentId);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetBar::ArrowButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBar::ArrowButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBar::ArrowButton::mouseUp (const juce::MouseEvent& event)
{
    // JUCE goes on sending mouse events to a disabled component, so the enabled state has to be
    // checked here.
    if (isEnabled() && releasedInside (*this, event) && onClick != nullptr)
        onClick();
}

juce::Path PresetBar::ArrowButton::glyph (juce::Rectangle<float> bounds, bool left)
{
    // The inset is 7 pixels a side but at most half the size, so small bounds collapse to their
    // centre: a width of 30 leaves 16, a width of 10 is inset by 5 and leaves 0.
    const auto box = bounds.reduced (std::min (7.0f, bounds.getWidth() / 2.0f),
                                     std::min (7.0f, bounds.getHeight() / 2.0f));
    juce::Path triangle;
    if (left)
        triangle.addTriangle (box.getTopRight(), { box.getX(), box.getCentreY() }, box.getBottomRight());
    else
        triangle.addTriangle (box.getTopLeft(), { box.getRight(), box.getCentreY() }, box.getBottomLeft());
    return triangle;
}

void PresetBar::ArrowButton::paint (juce::Graphics& g)
{
    // Disabled wins over hovered, so an arrow that is switched off under the pointer fades at
    // once.
    const float alpha = ! isEnabled() ? 0.35f : (hovered ? 1.0f : 0.82f);
    g.setColour (arrowInk.withAlpha (alpha));
    g.fillPath (glyph (getLocalBounds().toFloat(), pointsLeft));
}

//==============================================================================
PresetBar::NameDisplay::NameDisplay (wireframe::QuarmeloLookAndFeel& drawingLook, std::function<void()> click)
    : look (drawingLook), onClick (std::move (click))
{
    setComponentID ("preset.display");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetBar::NameDisplay::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void PresetBar::NameDisplay::mouseUp (const juce::MouseEvent& event)
{
    if (releasedInside (*this, event) && onClick != nullptr)
        onClick();
}

void PresetBar::NameDisplay::paint (juce::Graphics& g)
{
    // Built once and appended while painting, so `text` stays free of the mark and setText
    // compares plain names.
    static const auto mark = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x25BE);
    look.drawDisplayText (g, text + mark, getLocalBounds(), 12.0f, 1.5f, 1.0f, juce::Justification::centred);
}

//==============================================================================
PresetBar::SquareIconButton::SquareIconButton (wireframe::QuarmeloLookAndFeel& drawingLook, juce::Path iconPath,
                                               const juce::String& componentId, std::function<void()> click)
    : look (drawingLook), onClick (std::move (click)), icon (std::move (iconPath))
{
    setComponentID (componentId);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetBar::SquareIconButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PresetBar::SquareIconButton::mouseUp (const juce::MouseEvent& event)
{
    // Cleared before the click is judged, so a release outside or on a disabled button also ends
    // the pressed look, and the callback runs with the state already reset.
    pressed = false;
    repaint();
    if (isEnabled() && releasedInside (*this, event) && onClick != nullptr)
        onClick();
}

void PresetBar::SquareIconButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    look.drawGlassPanel (g, bounds, 4.0f, isEnabled());
    if (pressed)
    {
        g.setColour (juce::Colour (238, 238, 238));
        g.fillRoundedRectangle (bounds.reduced (1.5f), 3.0f);
    }
    look.drawIcon (g, icon, bounds.reduced (10.0f), isEnabled());
}
} // namespace vornith::ui
