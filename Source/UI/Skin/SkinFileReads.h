#pragma once

#include "Text/OutsideJson.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vornith::skin::native
{
/** The whole content of a regular file of `minimumBytes` to `maximumBytes`,
    read through one handle and never more than the cap; nothing when the file
    is missing, out of bounds, unreadable, or changes size while it is read.
    Skin metadata comes from folders anyone may have written, so no read of it
    is left unbounded. */
std::optional<juce::MemoryBlock> readWholeSkinFile (const juce::File& file, juce::int64 minimumBytes,
                                                    juce::int64 maximumBytes);

/** The same read into `bytes`, whose memory is reused when it already
    holds enough: false where readWholeSkinFile gives nothing. */
bool readWholeSkinFileInto (const juce::File& file, juce::int64 minimumBytes, juce::int64 maximumBytes,
                            std::vector<std::uint8_t>& bytes);

/** The bytes as UTF-8 JSON through the framework's lenient parser; void when
    they are not JSON, or when arrays and objects nest so deep that the
    parser's recursion could run a worker thread out of stack, or when they
    hold more keys than `limits` allow. */
juce::var parseSkinJson (const juce::MemoryBlock& bytes, text::OutsideJsonLimits limits = {});
} // namespace vornith::skin::native
