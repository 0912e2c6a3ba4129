#pragma once

#include "UI/Look/QuarmeloLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui::moddrag
{
/** The small labelled plate that follows the pointer while a modulation
    source is dragged. */
class DragImageChip : public juce::Component
{
public:
    static constexpr int width = 128;
    static constexpr int height = 22;

    DragImageChip (wireframe::QuarmeloLookAndFeel& look, juce::String sourceName);

    void paint (juce::Graphics&) override;

private:
    wireframe::QuarmeloLookAndFeel* look;
    juce::String name;
};

/** The chip of `source` drawn into an image of its size at scale 1. */
juce::Image dragImageFor (wireframe::QuarmeloLookAndFeel& look, int source);

/** Starts dragging `source` (out of matrix `slot`, -1 for a fresh source) in
    the drag-and-drop container that holds `from`; nothing happens when no
    parent is a container. Called from a mouse press or drag of `from`. */
void beginSourceDrag (juce::Component& from, wireframe::QuarmeloLookAndFeel& look, int source, int slot);

/** The grip beside a modulation source on the envelope and LFO panels: drag
    it onto a control to route the source there. The owner gives it its
    bounds and its dragging-hand cursor. */
class ModSourceHandle : public juce::Component
{
public:
    /** How far the pointer must move before a press becomes a drag, so a
        shaky click starts nothing. */
    static constexpr float dragThreshold = 3.0f;

    ModSourceHandle (wireframe::QuarmeloLookAndFeel& look, int source);

    int getSource() const noexcept { return source; }
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    wireframe::QuarmeloLookAndFeel* look;
    int source;
    bool dragging = false;
};
} // namespace vornith::ui::moddrag
