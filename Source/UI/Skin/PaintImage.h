#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native
{
/** The picture with the same pixels in the platform's native image type, the
    form in which it is painted. A null image, or one already of the native
    type, comes back as it is, sharing its pixels. */
juce::Image prepareImmutablePaintImage (const juce::Image& image);
} // namespace vornith::skin::native
