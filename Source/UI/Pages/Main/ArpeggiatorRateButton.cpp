/*
 * Lets a vertical drag on a button set a free rate, while a press without a drag still clicks it.
 * A plain press opens a gesture with the owner and keeps the rate of that moment; drags send rates
 * computed from it, and release, disabling or a drag no longer allowed closes the gesture. Presses
 * on a locked button are dropped, and tempo-synced, popup or ctrl presses go to TextButton whole.
 */
#include "UI/Pages/Main/ArpeggiatorRateButton.h"

#include <cmath>
#include <cstdlib>

namespace vornith::ui::r73
{
namespace
{
/** Small jitter of a click is not a drag. */
constexpr int dragThreshold = 2;

bool asksForMenu (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu() || mods.isCtrlDown();
}
} // namespace

ArpeggiatorRateButton::ArpeggiatorRateButton (Owner& rateOwner) : owner (rateOwner) {}

float ArpeggiatorRateButton::draggedRate (float rateAtPress, int dy, bool fine) noexcept
{
    const auto pixels = fine ? finePixelsPerOctave : pixelsPerOctave;
    // Up is negative dy: a press at rate 4 dragged up by one pixelsPerOctave gives 8, down by as
    // much gives 2, before the limits apply.
    return juce::jlimit (lowestRate, highestRate, rateAtPress * std::exp2 (-(float) dy / pixels));
}

bool ArpeggiatorRateButton::freeDragAllowed() const
{
    return isEnabled() && ! owner.rateLocked() && ! owner.rateTempoSynced();
}

void ArpeggiatorRateButton::forgetPress() noexcept
{
    pressed = false;
    dragged = false;
}

void ArpeggiatorRateButton::endPress()
{
    // Forgotten first, so an owner that disables the button in rateGestureEnded does not end the
    // gesture twice through enablementChanged.
    forgetPress();
    owner.rateGestureEnded();
}

void ArpeggiatorRateButton::runClick (const juce::MouseEvent& event)
{
    // The press never reached the button, so it is put down here and
    // released through the button's own path, which clicks it.
    setState (buttonDown);
    juce::TextButton::mouseUp (event);
}

void ArpeggiatorRateButton::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled() || owner.rateLocked())
        return;
    if (owner.rateTempoSynced() || asksForMenu (event.mods))
    {
        juce::TextButton::mouseDown (event);
        return;
    }

    rateAtPress = owner.freeRate();
    pressed = true;
    dragged = false;
    owner.rateGestureStarted();
}

void ArpeggiatorRateButton::mouseDrag (const juce::MouseEvent& event)
{
    if (! pressed)
    {
        juce::TextButton::mouseDrag (event);
        return;
    }
    if (! freeDragAllowed())
    {
        endPress();
        return;
    }

    const auto dy = event.getDistanceFromDragStartY();
    if (! dragged && std::abs (dy) < dragThreshold)
        return;
    // Stays set until the press ends, so dragging back to the start still sends the rate held
    // there.
    dragged = true;
    owner.rateDragged (draggedRate (rateAtPress, dy, event.mods.isShiftDown()));
}

void ArpeggiatorRateButton::mouseUp (const juce::MouseEvent& event)
{
    if (! pressed)
    {
        juce::TextButton::mouseUp (event);
        return;
    }

    const auto wasDragged = dragged;
    endPress();
    if (! wasDragged && getLocalBounds().contains (event.getPosition()))
        runClick (event);
}

void ArpeggiatorRateButton::enablementChanged()
{
    juce::TextButton::enablementChanged();
    if (! isEnabled() && pressed)
        endPress();
}
} // namespace vornith::ui::r73
