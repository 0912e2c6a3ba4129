#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vornith::skin::native
{
/** One screen area of a skin picture: a convex quad in canvas pixels and the
    projective mapping between it and the unit square of the screen's own
    content. quad[k] is where content point (0,0), (1,0), (1,1), (0,1) lands. */
struct DisplayPlane
{
    using Quad = std::array<juce::Point<double>, 4>;

    juce::String id;
    Quad quad {};
    /** Row-major 3x3 matrix taking a canvas point to the content square. */
    std::array<double, 9> inverse {};
    /** The smallest integer rectangle holding the quad. */
    juce::Rectangle<int> bounds;

    /** Validates a quad measured at run time or read from another manifest
        against a canvas of this size, corner by corner, and builds the plane.
        Throws std::runtime_error with the sentence the user sees. */
    static DisplayPlane fromQuad (const juce::String& id, const Quad& quad, juce::Point<int> canvasSize);

    /** Builds the plane of a quad already known to lie inside the canvas and
        to turn one way: bounds and inverse mapping. Throws
        "Degenerate display quad" or "Singular display projection". */
    static DisplayPlane fromCheckedQuad (const juce::String& id, const Quad& quad);

    /** True when all four turns of the quad go the same way with room to
        spare, so a crossed order or a corner on its neighbours' line fails. */
    static bool isConvexAndOrdered (const Quad& quad);

    /** Where content point (u, v) of the unit square lands on the canvas
        (the forward mapping, rebuilt from the quad). */
    juce::Point<double> toCanvas (juce::Point<double> content) const;

    /** The content point (u, v) a canvas point shows. */
    juce::Point<double> toContent (juce::Point<double> canvas) const;
};
} // namespace vornith::skin::native
