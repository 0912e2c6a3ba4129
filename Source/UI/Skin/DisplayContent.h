#pragma once

#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/GlassOptics.h"
#include "UI/Skin/SkinManifestValues.h"

#include <array>

namespace vornith::skin::native
{
/** Warps flat display content into the plane's perspective quad, sampling it
    bilinearly at every result pixel centre that falls inside the quad; the
    result has the plane's bounds size, to be drawn at their top-left
    corner, and is transparent outside the quad. Throws "Invalid display
    content" or, when cancelled, "Obsolete skin load request". */
juce::Image projectContent (const DisplayPlane& plane, const juce::Image& content, const CancelTest& cancel);

/** An earlier warp into the same plane: the content it warped and the
    picture it made. */
struct EarlierProjection
{
    juce::Image content;
    juce::Image projected;
};

/** projectContent, taking each result pixel whose four content pixels are
    the same as in `earlier` from `earlier`'s picture instead of blending
    them again. Every pixel is the one a full warp gives, as long as
    `earlier` was made through this plane; an `earlier` of other sizes or
    another content format is not used. */
juce::Image projectContent (const DisplayPlane& plane, const juce::Image& content, const CancelTest& cancel,
                            const EarlierProjection& earlier);

/** Lights content the way the photographed glass would: per pixel and
    channel, transmitted emission plus reflection, compressed by the
    logarithmic shaper and mapped through the colour table, with the plane's
    mask as coverage. `content` covers `contentRect` of the canvas; `offset`
    shifts where the plane looks into it. The result has the plane's bounds
    size and is transparent where the mask is. Throws "Invalid glass
    composition input", "Invalid glass map dimensions", "Glass emission bounds
    differ" or "Obsolete skin load request". */
juce::Image applyGlassTransfer (const GlassOptics& optics, const GlassTransfer& transfer, const juce::Image& content,
                                juce::Rectangle<int> contentRect, juce::Point<int> offset, const CancelTest& cancel);

/** An earlier lighting through the same glass plane, content rectangle and
    offset: the content it lit and the picture it made. */
struct EarlierLighting
{
    juce::Image content;
    juce::Image lit;
};

/** applyGlassTransfer, taking each result pixel whose content pixel is the
    same as in `earlier` from `earlier`'s picture instead of lighting it
    again: a live display changes a few pixels a frame. Every pixel is the
    one a full lighting gives, as long as `earlier` was made by this glass
    with the same rectangle and offset; an `earlier` of other sizes or
    another content format is not used. */
juce::Image applyGlassTransfer (const GlassOptics& optics, const GlassTransfer& transfer, const juce::Image& content,
                                juce::Rectangle<int> contentRect, juce::Point<int> offset, const CancelTest& cancel,
                                const EarlierLighting& earlier);

/** The sRGB decoding (IEC 61966-2-1) of every 8-bit channel value, in single
    precision, built once for the process. */
const std::array<float, 256>& decodedChannels();
} // namespace vornith::skin::native
