#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui
{
/** A fixed outline filled on every paint, which keeps the renderer's scan
    conversion of it between paints.

    Filling a path makes the software renderer flatten it and sort its edges
    into an edge table for the device transform in force; for a page of text
    outlines that is most of a repaint, although neither the outline nor the
    transform changes from one paint to the next. The renderer hands its exact
    device transform only to a typeface asked for a glyph's edge table, so the
    outline is drawn as the single glyph of a typeface of its own, which
    builds the table as fillPath would and keeps it, with the tables of the
    last few other transforms it was filled under (one outline may be filled
    in several places), to hand over again while a transform recurs.

    The pixels are those of Graphics::fillPath: the same path under the same
    transform gives the same table. fillPath also pulls edges lying past the
    clip onto its border, which can change the border pixels; a table is
    therefore only handed over while the outline lies well inside the clip
    (and the transform neither rotates nor mirrors), else the path is filled
    as usual. Other renderers fill the path as usual too. Copies share the
    kept table. Used by one thread at a time. */
class OutlineFill
{
public:
    /** Not explicit, so that a text's layers can be listed as paths. */
    OutlineFill (juce::Path outline);

    const juce::Path& getPath() const noexcept;

    /** Fills the outline in the context's current fill, as g.fillPath would. */
    void fill (juce::Graphics& g) const;

private:
    class OneGlyphFace;
    OneGlyphFace& getFace() const noexcept;

    juce::Typeface::Ptr face; // a OneGlyphFace
    juce::Font font;
};
} // namespace vornith::ui
