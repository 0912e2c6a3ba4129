/*
 * Shows a choice as a row of segments and writes the clicked one back to the parameter. The stored
 * value is the source of truth: a click edits it, then refreshFromModel reads it back into
 * selectedIndex, which paint draws.
 */
#include "UI/Controls/SegmentedTab.h"

#include "UI/Controls/FallbackLook.h"

namespace vornith::ui
{
juce::StringArray segmentNamesFor (const ControlEnvironment& environment, preview::Control control)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameterFor (environment, control)))
        return choice->choices;
    return { "OFF", "ON" };
}

SegmentedTab::SegmentedTab (const ControlEnvironment& environment, preview::Control controlToShow,
                            juce::StringArray segmentNames)
    : RegisteredControl (environment),
      control (controlToShow),
      names (segmentNames.isEmpty() ? segmentNamesFor (environment, controlToShow) : std::move (segmentNames))
{
    // The index comes last because readIndex needs both control and names.
    setComponentID (controlIdText (control));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    selectedIndex = readIndex();
}

wireframe::QuarmeloLookAndFeel& SegmentedTab::fallbackLookAndFeel()
{
    return fallbackLookFor<SegmentedTab>();
}

int SegmentedTab::readIndex() const
{
    return choiceIndexFor (storedValue (environment(), control), names.size());
}

void SegmentedTab::refreshFromModel()
{
    const auto index = readIndex();
    // Refreshing without a change costs no repaint.
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    repaint();
}

int SegmentedTab::segmentAt (int x, int width, int count)
{
    if (count < 1)
        return 0;
    const auto segmentWidth = width / count;
    if (segmentWidth < 1)
        return 0;
    // Whole-pixel widths leave a remainder at the right: at 100 px with 3 segments, x = 99 gives
    // 99 / 33 = 3, limited to 2.
    return juce::jlimit (0, count - 1, x / segmentWidth);
}

void SegmentedTab::mouseUp (const juce::MouseEvent& event)
{
    const auto count = names.size();
    // Releasing outside the tab cancels the click, and needing two segments keeps the division by
    // count - 1 below from being by zero.
    if (! isEnabled() || count < 2 || ! getLocalBounds().contains (event.getPosition()))
        return;

    const auto index = segmentAt (event.getPosition().x, getWidth(), count);
    // Three segments write 0, 0.5 and 1.
    editAsOneGesture (environment(), control, (float) index / (float) (count - 1));
    refreshFromModel();
}

void SegmentedTab::paint (juce::Graphics& g)
{
    lookFor<SegmentedTab> (environment()).drawTab (g, getLocalBounds().toFloat(), names, selectedIndex, isEnabled());
}
} // namespace vornith::ui
