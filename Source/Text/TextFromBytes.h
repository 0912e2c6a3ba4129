#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vornith::text
{
/** The text of a file's bytes, decoded as the framework does (a UTF-8 or
    UTF-16 byte order mark, else UTF-8 when valid, else Windows-1252), for
    bytes that need not end in a terminator. The framework's own decoder reads
    one byte past the end of bytes that hold nothing but a UTF-8 byte order
    mark; that text is empty here. */
juce::String textFromBytes (const void* data, std::size_t size);
} // namespace vornith::text
