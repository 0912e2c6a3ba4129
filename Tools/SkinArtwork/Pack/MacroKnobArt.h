#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace quarmelo::skinart
{
/** The look of the matrix page's macro knobs: a machined cap on a dark
    knurled skirt, lit from the top left, with a pointer and a coloured
    index mark per macro. Everything that varies between two renders of one
    style comes from `seed`, so a style always gives the same pixels. */
struct MacroKnobStyle
{
    juce::Colour capLight { 0xffe4e6e3 };
    juce::Colour capDark { 0xff8d918f };
    juce::Colour skirt { 0xff1d2021 };
    juce::Colour pointer { 0xff1a1c1c };
    /** The index mark and value ring of macros 1 to 4. */
    std::array<juce::Colour, 4> accents { juce::Colour (0xffffbb79), juce::Colour (0xff8fd3c4),
                                          juce::Colour (0xffef8e84), juce::Colour (0xffb7c4f2) };
    std::uint32_t seed = 1;

    /** A text naming every field, so the scene identity changes with the look. */
    juce::String describe() const;
};

/** Renders one frame of macro `index` (0..3) at knob position `value`
    (0..1): a square ARGB picture `edge` pixels wide, transparent outside
    the knob and its shadow. The pointer sweeps 270 degrees, from
    south-west at 0 to south-east at 1. */
juce::Image renderMacroKnobFrame (const MacroKnobStyle& style, int index, double value, int edge);

/** The frame edge for a generation scale: 128 pixels at full size, never
    below 16. */
int macroKnobEdge (double scale);

/** Writes "matrix/macros.json" and its 4 x 129 PNG frames below `skinRoot`,
    finished artwork (not a proof), the scene identity taken from the style
    and the edge. Throws std::runtime_error when a file cannot be written. */
juce::File writeMatrixMacroArtwork (const juce::File& skinRoot, const MacroKnobStyle& style, double scale);
} // namespace quarmelo::skinart
