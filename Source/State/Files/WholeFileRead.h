#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Reads an opened file to the end of what its handle holds, at most `limit`
    bytes, appending to `block`; returns the number of bytes read.

    JUCE's own readIntoMemoryBlock stops at the length the file's path has now,
    so a reader whose file was just replaced by a shorter one would keep a cut
    copy of the old contents. Reading until the handle runs dry never does. */
juce::int64 readToEndOfHandle (juce::FileInputStream& stream, juce::MemoryBlock& block, juce::int64 limit);
} // namespace vornith::state
