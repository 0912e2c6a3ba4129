#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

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

/** The same, decoding through `rows`, a buffer the caller keeps for the
    next picture. */
juce::Image decodePng (const void* data, size_t size, std::vector<std::uint8_t>& rows);

/** The same picture as premultiplied ARGB whether or not the file has
    alpha (an RGB picture takes alpha 255), made straight from the decoded
    rows instead of through an RGB image. */
juce::Image decodePngAsArgb (const void* data, size_t size, std::vector<std::uint8_t>& rows);
} // namespace vornith::skin
