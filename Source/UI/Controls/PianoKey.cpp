/*
 * Turns mouse input on one key into paired press and release callbacks, and draws the key lit
 * while it is pressed or held. `pressed` follows the mouse and guards the callbacks, while `held`
 * is set from outside and affects only the drawing. Release, exit and dragging outside all end in
 * releaseIfPressed, so whichever comes first sends the one release.
 */
#include "UI/Controls/PianoKey.h"

#include "UI/Controls/FallbackLook.h"

namespace vornith::ui
{
PianoKey::PianoKey (const ControlEnvironment* environmentToUse, std::uint8_t keyNote, bool isBlack, bool isRightEdge,
                    KeyCallback callback)
    : environment (environmentToUse), note (keyNote), black (isBlack), rightEdge (isRightEdge),
      keyCallback (std::move (callback))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

wireframe::QuarmeloLookAndFeel& PianoKey::fallbackLookAndFeel()
{
    return fallbackLookFor<PianoKey>();
}

void PianoKey::setHeld (bool isHeld)
{
    if (held == isHeld)
        return;
    held = isHeld;
    repaint();
}

void PianoKey::releaseIfPressed()
{
    if (! pressed)
        return;
    // Cleared before the callback, so a nested call to this method cannot send a second release.
    pressed = false;
    if (keyCallback)
        keyCallback (note, false);
    repaint();
}

void PianoKey::mouseDown (const juce::MouseEvent&)
{
    // A second press before the release is ignored, keeping one release per press.
    if (pressed)
        return;
    pressed = true;
    if (keyCallback)
        keyCallback (note, true);
    repaint();
}

void PianoKey::mouseDrag (const juce::MouseEvent& event)
{
    // The framework keeps sending a held button's moves to the key it went
    // down on, even outside it: leaving the key is seen here.
    if (! getLocalBounds().contains (event.getPosition()))
        releaseIfPressed();
}

void PianoKey::mouseUp (const juce::MouseEvent&)
{
    releaseIfPressed();
}

void PianoKey::mouseExit (const juce::MouseEvent&)
{
    releaseIfPressed();
}

void PianoKey::paint (juce::Graphics& g)
{
    auto& look = environment != nullptr ? lookFor<PianoKey> (*environment) : fallbackLookAndFeel();
    look.drawKeyboardKey (g, getLocalBounds().toFloat(), black, pressed || held, rightEdge);
}
} // namespace vornith::ui
