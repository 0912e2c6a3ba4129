#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quarmelo::test
{
using Seeds = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

/** Sound and broken art packages, small enough for the fuzzer's budget. */
Seeds artPackageSeeds();

/** Art PNG payloads, each after the four bytes that give the expected width
    and height (16-bit little-endian each). */
Seeds artPngSeeds();

/** Order tile archives of version 1 and 2. */
Seeds orderArchiveSeeds();
} // namespace quarmelo::test
