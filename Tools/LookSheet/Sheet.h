#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace quarmelo::looksheet
{
/** One labelled row of the sheet: what it shows, how tall it is in design
    units, and how to draw it into the row's area (right of the label). */
struct Row
{
    juce::String label;
    float height = 40.0f;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw;
};

/** Rows stacked top to bottom on a white sheet, each with its label at the
    left in the plain menu face. */
class Sheet
{
public:
    void add (Row row) { rows.push_back (std::move (row)); }

    /** The sheet at `pixelScale` device pixels per design unit. */
    juce::Image render (float pixelScale) const;

    static constexpr float width = 900.0f;
    static constexpr float labelWidth = 180.0f;

private:
    std::vector<Row> rows;
};

/** A light outline of an area, so that placement inside it can be judged. */
void outlineArea (juce::Graphics& g, juce::Rectangle<float> area);

/** The text builders: faces, sizes, placement, ellipsizing, letter spacing,
    fitting, fixed-baseline read-outs and the vector symbols. */
void addTextRows (Sheet& sheet);

/** The instrument look's wireframe operations: knobs, rings, switches,
    panels, tabs, keys, meters, icons, captions and segmented read-outs. */
void addControlRows (Sheet& sheet);

/** Menus of both looks, dialog buttons, the chrome (page buttons, icons, the
    light-CPU toggle) and the compact controls. */
void addChromeAndMenuRows (Sheet& sheet);
} // namespace quarmelo::looksheet
