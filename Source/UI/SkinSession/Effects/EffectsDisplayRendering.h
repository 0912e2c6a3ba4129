#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui
{
class SegmentedTab;
}

namespace vornith::skin::native
{
/** The flat pictures of the effects-page displays the board photograph
    shows in its own way. Message thread only where a live widget is read. */
namespace effectsDisplays
{
    /** The cover of a photographed LED: fully transparent when lit, so the
        photographed lit LED shows; a black ellipse at alpha `offOpacity`
        darkening it when not. Twice the widget's size, at least 1 x 1. */
    juce::Image renderLiveLed (int width, int height, bool lit, double offOpacity);

    /** What an LED cover depends on, as bytes compared for equality. */
    juce::MemoryBlock liveLedKey (const juce::String& sourceId, bool lit, double offOpacity, int width, int height);

    /** A selector tab at twice its size: equal cells with the names in the
        palette's tab ink, the selected one at full strength and underlined
        in the accent colour, the others at half. */
    juce::Image renderSegmentedTab (const ui::SegmentedTab& tab);
} // namespace effectsDisplays
} // namespace vornith::skin::native
