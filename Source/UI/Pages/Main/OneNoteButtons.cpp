/*
 * Gives two buttons a second meaning per press: one reads a step from where the mouse is released,
 * the other turns a long enough drag into an export and swallows the click.
 */
#include "UI/Pages/Main/OneNoteButtons.h"

namespace vornith::ui::r73
{
namespace
{
const juce::Identifier stepProperty { "mood.step" };
} // namespace

MoodStepButton::MoodStepButton()
{
    getProperties().set (stepProperty, 0);
}

int MoodStepButton::stepForRelease (int x, int width) noexcept
{
    // At width 100, x up to 19 gives -1, 20 to 79 gives 0 and 80 onwards gives 1.
    if (x < stepZoneWidth)
        return -1;
    if (x >= width - stepZoneWidth)
        return 1;
    return 0;
}

void MoodStepButton::mouseUp (const juce::MouseEvent& event)
{
    getProperties().set (stepProperty, stepForRelease (event.x, getWidth()));
    // The click handler runs inside the base mouseUp and may delete this button.
    const juce::Component::SafePointer<MoodStepButton> alive (this);
    juce::TextButton::mouseUp (event);
    if (alive != nullptr)
        getProperties().set (stepProperty, 0);
}

void MidiExportButton::mouseDown (const juce::MouseEvent& event)
{
    dragged = false;
    juce::TextButton::mouseDown (event);
}

void MidiExportButton::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragged && onDragOut != nullptr && event.getDistanceFromDragStart() > dragThreshold)
    {
        dragged = true;
        onDragOut();
        return;
    }
    if (! dragged)
        juce::TextButton::mouseDrag (event);
}

void MidiExportButton::mouseUp (const juce::MouseEvent& event)
{
    if (dragged)
    {
        // Skipping the base mouseUp suppresses the click, so the pressed look has to be cleared
        // here.
        setState (buttonNormal);
        return;
    }
    juce::TextButton::mouseUp (event);
}
} // namespace vornith::ui::r73
