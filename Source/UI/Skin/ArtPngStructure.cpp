// The structural test every art package payload passes before a PNG decoder
// sees it: the declared size and precision must be the index's, and nothing
// that would make the decoded pixels differ from the stored ones (colour
// profiles, transparency keys, animation) may be present.

#include "UI/Skin/ArtPackage.h"

#include "UI/Skin/SkinRefusal.h"

#include <cstring>

namespace kembrot::ui::runtime
{
namespace
{
using vornith::skin::refuse;

constexpr unsigned char pngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
constexpr size_t chunkFrame = 12; // length, type and CRC around a chunk's data
constexpr size_t smallestPng = 33; // signature and a whole IHDR chunk

std::uint32_t bigEndian32 (const unsigned char* bytes)
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8)
           | std::uint32_t (bytes[3]);
}

bool typeIs (const unsigned char* type, const char* name)
{
    return std::memcmp (type, name, 4) == 0;
}

void requireHeader (const unsigned char* bytes, size_t size, int width, int height)
{
    if (size < smallestPng || std::memcmp (bytes, pngSignature, 8) != 0 || ! typeIs (bytes + 12, "IHDR"))
        refuse ("Art payload is not PNG");

    const auto* header = bytes + 16;
    const auto bitDepth = header[8];
    const auto colourType = header[9];

    if (bigEndian32 (bytes + 8) != 13 || bigEndian32 (header) != (std::uint32_t) width
        || bigEndian32 (header + 4) != (std::uint32_t) height || bitDepth != 8 || (colourType != 2 && colourType != 6))
        refuse ("Art PNG precision or dimensions differ");
}

void requireChunkWalk (const unsigned char* bytes, size_t size)
{
    size_t position = 8;

    while (position < size)
    {
        if (size - position < chunkFrame)
            refuse ("Truncated art PNG chunk");

        const auto length = (size_t) bigEndian32 (bytes + position);
        const auto* type = bytes + position + 4;

        if (length > size - position - chunkFrame)
            refuse ("Art PNG chunk exceeds payload");

        if (typeIs (type, "iCCP") || typeIs (type, "tRNS") || typeIs (type, "acTL"))
            refuse ("Unsupported art PNG color/alpha/animation metadata");

        position += chunkFrame + length;

        if (typeIs (type, "IEND"))
        {
            if (length != 0)
                refuse ("Invalid PNG end");

            if (position != size)
                refuse ("Art PNG has missing end or trailing bytes");

            return;
        }
    }

    refuse ("Art PNG has missing end or trailing bytes");
}
} // namespace

void ArtPackage::requirePng (const juce::MemoryBlock& payload, int width, int height)
{
    const auto* bytes = static_cast<const unsigned char*> (payload.getData());
    requireHeader (bytes, payload.getSize(), width, height);
    requireChunkWalk (bytes, payload.getSize());
}
} // namespace kembrot::ui::runtime
