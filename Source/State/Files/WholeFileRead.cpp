/*
 * Drains the open stream in pieces of up to 64 KiB and stops at the limit or at the first read
 * that yields nothing.
 */
#include "State/Files/WholeFileRead.h"

#include <algorithm>

namespace vornith::state
{
juce::int64 readToEndOfHandle (juce::FileInputStream& stream, juce::MemoryBlock& block, juce::int64 limit)
{
    constexpr int chunkBytes = 1 << 16;
    juce::HeapBlock<char> chunk (chunkBytes);
    juce::int64 total = 0;
    while (total < limit)
    {
        // With 5 bytes left under the limit only 5 are asked for.
        const auto wanted = (int) std::min<juce::int64> (chunkBytes, limit - total);
        const int got = stream.read (chunk.get(), wanted);
        if (got <= 0)
            break;
        block.append (chunk.get(), (size_t) got);
        total += got;
    }
    return total;
}
} // namespace vornith::state
