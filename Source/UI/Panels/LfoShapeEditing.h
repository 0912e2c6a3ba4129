#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/PitchGrid.h"

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui044::lfoedit
{
/** Where a shape is drawn inside a graph: the bounds shrunk by 8 on every
    side, y = +1 at the top edge and -1 at the bottom. */
struct PlotArea
{
    float x0 = 0.0f, y0 = 0.0f, w = 0.0f, h = 0.0f;

    static PlotArea of (juce::Rectangle<float> bounds) noexcept;
    juce::Point<float> toScreen (float x, float y) const noexcept;
    /** The shape position (x, y) of a screen position, unclamped. */
    juce::Point<float> toShape (juce::Point<float> screen) const noexcept;
    /** Left and top edges inclusive, right and bottom exclusive. */
    bool contains (juce::Point<float> screen) const noexcept;
};

/** Whether point i is drawn and can be hit: with a baseline, an endpoint
    shows only once the user edited it (flag bit 0 first, bit 1 last). */
bool isVisiblePoint (const dsp::mod::EditableShape& shape, int index) noexcept;
int visiblePointCount (const dsp::mod::EditableShape& shape) noexcept;

/** x clamped to 0..1 (non-finite 0) and rounded to the time grid. */
float snapX (const dsp::mod::EditableShape& shape, float x) noexcept;
/** y clamped to -1..1 and rounded to whole pitch steps while pitch snapping
    is on (nothing more when the span is tiny), else to the value grid. */
float snapY (const dsp::mod::EditableShape& shape, const PitchGrid& grid, float y) noexcept;

/** Where an interior point may lie between its neighbours: at least 1e-6
    plus one float step from each; lo > hi when there is no room. */
struct FreeRange
{
    float lo, hi;
    bool isEmpty() const noexcept { return lo > hi; }
    bool contains (float x) const noexcept { return x >= lo && x <= hi; }
};
FreeRange freeRange (float previousX, float nextX) noexcept;

/** Inserts (x, y, curve 0, curved) in x order; false (shape untouched) at 33
    points or when x is too close to a neighbour. `inserted` gets the index. */
bool insertPoint (dsp::mod::EditableShape& shape, float x, float y, int& inserted) noexcept;

/** Removes an interior point; false for the endpoints and bad indices. */
bool removePoint (dsp::mod::EditableShape& shape, int index) noexcept;

/** The bend after an Alt drag of `dy` pixels (down positive) from `start`:
    100 pixels up add 1, clamped to -1..1. */
float bentCurve (float start, float dy) noexcept;

/** round (v) with halves away from zero, as the grids round. */
float roundHalfAway (float v) noexcept;
} // namespace vornith::ui044::lfoedit
