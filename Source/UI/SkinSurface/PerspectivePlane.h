#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace vornith::skin::r27
{
/** Ties the rectangle a live widget occupies on the native page to the four
    corners at which the photograph draws it, and maps points both ways.

    The forward mapping takes a native point to a full-render picture pixel
    (anchors, read-outs, popups over the picture); the inverse mapping takes a
    picture pixel back to a native point (routing pointer input). Neither
    clamps: points outside the frame land outside the quad and come back.

    A plain value, copied freely; construction yields a complete plane or
    throws, so no half-built plane exists. */
struct PerspectivePlane
{
    /** The native frame, in the coordinates of the page the skin covers
        (y grows downward); width and height are positive. */
    struct Frame
    {
        double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    };

    /** Row-major 3x3 matrix [a b c; d e f; g h 1]: the unit point (u, v)
        maps to (x'/w', y'/w') with (x', y', w') = forward * (u, v, 1). */
    using Matrix = std::array<double, 9>;

    Frame frame;
    Matrix forward {};
    Matrix inverse {};

    /** Builds the plane of one projected control or state variant. Reads
        "frameNativeDocument" and the quad from "sourcePlaneQuadFullPixels",
        or from "hitQuadFullPixels" only when the first key is absent
        altogether. Throws std::invalid_argument with "Non-finite projection
        coordinate", "Empty native source frame", "Interaction plane needs
        four ordered corners", "Invalid interaction plane corner",
        "Interaction plane is degenerate or self-intersecting" or "Singular
        interaction plane". */
    explicit PerspectivePlane (const juce::var& control);

    /** The picture pixel showing a native point; nothing where the
        homogeneous term vanishes or the result is not finite. */
    std::optional<juce::Point<double>> nativeToPicture (juce::Point<double> native) const noexcept;

    /** The native point under a picture pixel; nothing where the homogeneous
        term vanishes or the result is not finite. */
    std::optional<juce::Point<double>> pictureToNative (juce::Point<double> picture) const noexcept;
};
} // namespace vornith::skin::r27
