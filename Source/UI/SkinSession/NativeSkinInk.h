#pragma once

// The drawing the skin painting of every widget kind shares: texts in the
// skin's faces, graph grids and glowing traces, in the inks of the
// photographed screens.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::skin::native::paint
{
namespace colours
{
    inline const juce::Colour ink { 0xffeae2cfu };
    inline const juce::Colour accent { 0xffff6255u };
    inline const juce::Colour amber { 0xffffbb79u };
    inline const juce::Colour grid { 0xff77978au };
    inline constexpr float gridAlpha = 0.17f;
    /** Texts of a disabled widget are faded; its traces are not. */
    inline constexpr float disabledAlpha = 0.42f;
} // namespace colours

/** How a text is turned into outlines. */
enum class TextStyle
{
    artwork,  ///< the screen face, scaled to fit
    display,  ///< segmented read-out with a faint halo
    selector, ///< the screen face at a fixed cap height, shortened to fit
};

/** A graphics context with the widget's ink and its text alpha. */
struct SkinInk
{
    juce::Graphics& g;
    juce::Colour ink = colours::ink;
    float alpha = 1.0f;

    /** A text in ink at `alpha`. A trailing U+25BE becomes a drawn chevron
        (as does `arrow`), taking its room from the right of `area`. */
    void text (juce::String text, juce::Rectangle<float> area, TextStyle style, bool arrow, float fontHeight) const;

    /** Grid lines splitting `area` into columns and rows. */
    void grid (juce::Rectangle<float> area, int columns, int rows) const;

    /** A trace with two soft halos under it. */
    void glow (const juce::Path& path, juce::Colour colour, float width) const;

    /** A fixed-size stroke in `colour` (not faded). */
    void stroke (const juce::Path& path, juce::Colour colour, float width) const;
};

/** A rectangle whose width and height are clamped at 0. */
juce::Rectangle<float> box (float x, float y, float w, float h);
} // namespace vornith::skin::native::paint
