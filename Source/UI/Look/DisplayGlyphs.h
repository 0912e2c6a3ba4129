#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace vornith::ui
{
/** The instrument's segmented read-out lettering. Every character is built
    from up to fifteen rounded bars and round dots in a cell 12.2 units high,
    so read-outs look like a lit display at any scale and need no font. */
class DisplayGlyphs
{
public:
    /** Height of one character cell in path units; the tables below are in
        multiples of it. */
    static constexpr float cell = 12.2f;

    struct Segment
    {
        juce::Point<float> from, to;
    };

    struct Glyph
    {
        std::uint32_t character;
        std::uint32_t mask;
    };

    /** The fifteen bars, in cell units from the cell's top-left corner. */
    static const std::array<Segment, 15> endpoints;

    /** Which bars each drawable character lights (bit n lights bar n). */
    static const std::array<Glyph, 46> glyphs;

    /** Anything the table lacks is drawn as a question mark. */
    static constexpr std::uint32_t unknownMask = 0x2103;

    /** The whole text laid out from the pen position (x, y), the top-left of
        the first cell. Weight thickens every bar and dot by that many units. */
    static juce::Path at (const juce::String& text, float x, float y, float weight);

    /** Upper case, with typographic dashes and quotation marks folded onto
        the hyphen and the apostrophe the display can draw. */
    static juce::String normalise (const juce::String& text);

    /** The bars a character lights; unknownMask for characters without one. */
    static std::uint32_t maskFor (juce::juce_wchar character);

    /** Appends a closed bar of radius r around the segment a-b, each end a
        half disc of four straight edges. */
    static void capsule (juce::Path& path, juce::Point<float> a, juce::Point<float> b, float radius);

    /** Appends a closed twelve-sided dot. */
    static void dot (juce::Path& path, float centreX, float centreY, float radius);

    /** The text at weight 0.14 fitted into the area: centred vertically, placed
        horizontally by the justification's left and right flags, and never
        drawn taller than an 11.2-unit cell however large the area. Empty when
        there is nothing to draw or the area is empty. */
    static juce::Path fitted (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification);
};
} // namespace vornith::ui
