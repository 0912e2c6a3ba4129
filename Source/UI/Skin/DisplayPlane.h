#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vornith::skin::native
{
/** Four corners of a screen in canvas pixels: where the content points
    (0,0), (1,0), (1,1) and (0,1) land, in that order. */
using DisplayQuad = std::array<juce::Point<double>, 4>;

/** A 3x3 projective matrix, row by row. */
using ProjectiveMatrix = std::array<double, 9>;

/** One screen area of a skin picture: a convex quad, the projective mapping
    from the canvas back onto the content's unit square, and the smallest
    integer rectangle holding the quad. */
struct DisplayPlane
{
    juce::String id;
    DisplayQuad quad {};
    ProjectiveMatrix inverse {};
    juce::Rectangle<int> bounds;

    /** Validates a quad against a canvas of that size corner by corner and
        builds its plane. Throws "Display quad outside canvas", "Display quad
        must be convex and ordered", "Degenerate display quad" or "Singular
        display projection". */
    static DisplayPlane fromQuad (const juce::String& id, const DisplayQuad& quad, juce::Point<int> canvasSize);

    /** Builds the plane of a quad whose corners the caller has already found
        inside the canvas: the convexity test, then bounds and inverse. */
    static DisplayPlane fromCornersInsideCanvas (const juce::String& id, const DisplayQuad& quad);

    /** The content position (u, v) of a canvas point, through `inverse`; not
        finite where the projective denominator vanishes. */
    juce::Point<double> contentPointAt (juce::Point<double> canvasPoint) const noexcept;
};

/** The forward mapping from the content unit square onto the quad. Throws
    "Degenerate display quad" when it does not exist. */
ProjectiveMatrix squareToQuad (const DisplayQuad& quad);

/** The inverse of a projective matrix through its adjugate. Throws
    "Singular display projection" when it does not exist. */
ProjectiveMatrix invertProjective (const ProjectiveMatrix& matrix);

/** A point mapped by a projective matrix (divided by its third coordinate). */
juce::Point<double> applyProjective (const ProjectiveMatrix& matrix, juce::Point<double> point) noexcept;
} // namespace vornith::skin::native
