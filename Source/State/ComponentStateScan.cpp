/*
 * Screens a block of component state before the wrapper parses it. Data without the trailing
 * marker passes at once; otherwise the tree size is read from just before the marker, bounded, and
 * compared with what measureBinaryValueTree finds.
 */
#include "State/ComponentStateScan.h"

#include "State/BinaryTreeScan.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vornith::state
{
namespace
{
    constexpr std::string_view wrapperMarker { "JUCEPrivateData" };
    constexpr std::size_t sizeFieldBytes = 8;
    constexpr std::size_t leadingZeroBytes = 8;

    std::uint64_t littleEndianSize (const std::uint8_t* bytes) noexcept
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeFieldBytes; ++i)
            value |= (std::uint64_t) bytes[i] << (8 * i);
        return value;
    }

    bool endsInWrapperMarker (const std::uint8_t* bytes, std::size_t size) noexcept
    {
        // The wrapper looks for its marker only in data long enough to hold
        // the marker and the size before it.
        return size >= wrapperMarker.size() + sizeFieldBytes
            && std::memcmp (bytes + size - wrapperMarker.size(), wrapperMarker.data(), wrapperMarker.size()) == 0;
    }
} // namespace

bool isComponentStateReadable (const void* data, std::size_t size) noexcept
{
    if (data == nullptr || size == 0 || size > maximumComponentStateBytes)
        return false;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (! endsInWrapperMarker (bytes, size))
        return true;

    const auto sizeFieldAt = size - wrapperMarker.size() - sizeFieldBytes;
    const auto treeSize = littleEndianSize (bytes + sizeFieldAt);
    // With 100 bytes the size field starts at 100 - 15 - 8 = 77, so the tree may take at most 69.
    // Testing sizeFieldAt first keeps the unsigned subtraction from wrapping.
    if (sizeFieldAt < leadingZeroBytes || treeSize > sizeFieldAt - leadingZeroBytes)
        return false;
    if (treeSize == 0)
        return true;

    const auto* tree = bytes + sizeFieldAt - treeSize;
    // An empty optional compares unequal to any number, so a malformed tree fails here, as does
    // one that ends early.
    return measureBinaryValueTree (tree, (std::size_t) treeSize) == treeSize;
}
} // namespace vornith::state
