#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::plugin
{
/** Takes out of `g`'s clip the inside of every visible, opaque child of
    `parent` that is drawn through a transform, so that the parent's own
    painting skips what such a child paints over anyway. JUCE leaves these
    out for untransformed opaque children only; a page scaled onto the
    artboard (and the artboard scaled into the editor) would otherwise be
    painted beneath in full.

    Only whole device pixels well inside the child are left out: the child's
    footprint is shrunk by a unit before it is rounded inwards, so a pixel
    the child covers only in part is still painted beneath it, exactly as
    before. Call it at the start of the parent's paint. */
void excludeOpaqueTransformedChildren (juce::Graphics& g, const juce::Component& parent);
} // namespace vornith::plugin
