#include "State/BinaryTreeScan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vornith::state
{
namespace
{
    // Value kinds as the framework marks them in the stream.
    enum Marker : std::uint8_t
    {
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8,
        undefinedMarker = 9
    };

    // Smallest possible child: a one-character type, its terminator, a zero
    // property count and a zero child count.
    constexpr std::size_t smallestTreeBytes = 4;
    // Smallest possible property: a one-character name, its terminator and an
    // empty value.
    constexpr std::size_t smallestPropertyBytes = 3;
    constexpr int deepestTableSize = 64;

    class ByteReader
    {
    public:
        ByteReader (const void* data, std::size_t length) noexcept
            : bytes (static_cast<const std::uint8_t*> (data)), size (length) {}

        std::size_t position() const noexcept { return pos; }
        std::size_t remaining() const noexcept { return size - pos; }

        bool skip (std::size_t count) noexcept
        {
            if (count > remaining())
                return false;
            pos += count;
            return true;
        }

        /** A zero-terminated, non-empty text (type or property name). */
        bool skipName() noexcept
        {
            const auto* start = bytes + pos;
            const auto* end = static_cast<const std::uint8_t*> (std::memchr (start, 0, remaining()));
            if (end == nullptr || end == start)
                return false;
            pos += (std::size_t) (end - start) + 1;
            return true;
        }

        /** The framework's compressed integer: a length byte (sign in bit 7,
            0..4 bytes) and the little-endian magnitude. Nothing for a
            malformed or truncated one. */
        std::optional<std::int64_t> compressedInt() noexcept
        {
            if (remaining() < 1)
                return std::nullopt;
            const std::uint8_t sizeByte = bytes[pos++];
            const std::size_t length = sizeByte & 0x7fu;
            if (length > 4 || length > remaining())
                return std::nullopt;
            std::uint32_t magnitude = 0;
            for (std::size_t i = 0; i < length; ++i)
                magnitude |= (std::uint32_t) bytes[pos + i] << (8 * i);
            pos += length;
            const auto value = (std::int64_t) (std::int32_t) magnitude;
            return (sizeByte & 0x80u) != 0 ? -value : value;
        }

        std::uint8_t byte() noexcept { return bytes[pos++]; }

    private:
        const std::uint8_t* bytes;
        std::size_t size;
        std::size_t pos = 0;
    };

    /** A count that cannot be satisfied by the bytes left is refused before
        anybody reserves memory for it. */
    std::optional<std::int64_t> countWithin (ByteReader& reader, std::size_t smallestItem) noexcept
    {
        const auto count = reader.compressedInt();
        if (! count || *count < 0 || (std::uint64_t) *count > reader.remaining() / smallestItem)
            return std::nullopt;
        return count;
    }

    bool skipValue (ByteReader& reader) noexcept
    {
        const auto declared = reader.compressedInt();
        if (! declared || *declared < 0)
            return false;
        if (*declared == 0)
            return true;                                   // void
        if ((std::uint64_t) *declared > reader.remaining())
            return false;

        const auto body = (std::size_t) *declared - 1;
        switch (reader.byte())
        {
            case intMarker:        return body == 4 && reader.skip (body);
            case int64Marker:
            case doubleMarker:     return body == 8 && reader.skip (body);
            case boolTrueMarker:
            case boolFalseMarker:
            case undefinedMarker:  return body == 0;
            case stringMarker:
            case binaryMarker:     return reader.skip (body);
            case arrayMarker:
            default:               return false;
        }
    }

    /** Names the framework will pool while reading the tree, counted as the
        walk meets them. */
    class NameBudget
    {
    public:
        bool spend (std::int64_t count) noexcept
        {
            left -= count;
            return left >= 0;
        }

    private:
        std::int64_t left = maximumValueTreeNames;
    };

    /** Type, properties and child count of one tree; the children follow. */
    std::optional<std::int64_t> skipTreeHeader (ByteReader& reader, NameBudget& names) noexcept
    {
        if (! reader.skipName())
            return std::nullopt;
        const auto properties = countWithin (reader, smallestPropertyBytes);
        if (! properties || *properties > maximumValueTreeProperties || ! names.spend (1 + *properties))
            return std::nullopt;
        for (std::int64_t i = 0; i < *properties; ++i)
            if (! reader.skipName() || ! skipValue (reader))
                return std::nullopt;
        return countWithin (reader, smallestTreeBytes);
    }
} // namespace

std::optional<std::size_t> measureBinaryValueTree (const void* data, std::size_t size, int maximumDepth) noexcept
{
    if (data == nullptr || size == 0 || maximumDepth < 1)
        return std::nullopt;
    maximumDepth = std::min (maximumDepth, deepestTableSize);

    ByteReader reader (data, size);
    NameBudget names;
    std::array<std::int64_t, deepestTableSize> childrenLeft {};

    const auto rootChildren = skipTreeHeader (reader, names);
    if (! rootChildren)
        return std::nullopt;
    childrenLeft[0] = *rootChildren;
    int depth = 1;

    // Depth-first walk with an explicit table of the children still to read
    // at each open level, so hostile nesting cannot reach the stack.
    while (depth > 0)
    {
        auto& left = childrenLeft[(std::size_t) depth - 1];
        if (left == 0)
        {
            --depth;
            continue;
        }
        --left;
        if (depth == maximumDepth)
            return std::nullopt;

        const auto children = skipTreeHeader (reader, names);
        if (! children)
            return std::nullopt;
        childrenLeft[(std::size_t) depth++] = *children;
    }
    return reader.position();
}
} // namespace vornith::state
