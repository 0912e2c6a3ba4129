#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin
{
/** Decodes a PNG file held in memory into an image exactly as
    juce::PNGImageFormat would (RGB, or premultiplied ARGB when the file has
    alpha; no gamma or colour conversion), or returns an invalid image when
    the file cannot be decoded.

    JUCE 7.0.5 built against the system libpng answers a libpng error by
    jumping into a stack frame that has already returned, so a damaged PNG
    takes the host down with it. Skin artwork comes from files users install,
    so it is decoded here with libpng's own error recovery instead. The
    pixels are allocated as the header declares: callers bound the declared
    size before they decode. */
juce::Image decodePng (const void* data, size_t size);
} // namespace vornith::skin
