/*
 * Makes and copies RGBA pixels, and supplies the hashing, compression and byte packing that the
 * file writers build on. Pixels sit in one packed array, so rectangle copies work a row at a time
 * through pixel(), which does no bounds check.
 */
#include "SkinPictures.h"

#include "UI/Skin/ArtworkDigest.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace quarmelo::test
{
RgbaPicture RgbaPicture::filled (int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha)
{
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bytes.reserve ((size_t) width * (size_t) height * 4);

    for (int i = 0; i < width * height; ++i)
        picture.bytes.insert (picture.bytes.end(), { red, green, blue, alpha });

    return picture;
}

RgbaPicture::RgbaPicture (int w, int h, std::uint32_t seed) : width (w), height (h), bytes ((size_t) w * (size_t) h * 4)
{
    // Unsigned arithmetic wraps, so a given seed yields the same sequence on every run.
    auto state = seed * 2654435761u + 12345u;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // A gradient with some noise: compresses like a photograph, not
            // like a flat colour, and no two seeds give the same picture.
            state = state * 1664525u + 1013904223u;
            auto* p = pixel (x, y);
            p[0] = (std::uint8_t) ((std::uint32_t) x * 7u + seed);
            p[1] = (std::uint8_t) ((std::uint32_t) y * 5u + (seed >> 8));
            // The noise spans 0 to 63 above a base set by the seed: seed 2 gives blue values from
            // 62 to 125.
            p[2] = (std::uint8_t) ((state >> 24) & 0x3f) + (std::uint8_t) (seed * 31);
            p[3] = 255;
        }
    }
}

// The rectangle must lie wholly inside the picture. Source rows are a full picture width apart,
// while the output rows touch.
juce::MemoryBlock RgbaPicture::region (int x, int y, int w, int h) const
{
    juce::MemoryBlock out ((size_t) w * (size_t) h * 4);

    for (int row = 0; row < h; ++row)
        std::memcpy (static_cast<char*> (out.getData()) + (size_t) row * (size_t) w * 4, pixel (x, y + row), (size_t) w * 4);

    return out;
}

// The source must fit at (x, y); nothing is clipped.
void RgbaPicture::paste (const RgbaPicture& source, int x, int y)
{
    for (int row = 0; row < source.height; ++row)
        std::memcpy (pixel (x, y + row), source.pixel (0, row), (size_t) source.width * 4);
}

juce::String sha256Hex (const juce::MemoryBlock& bytes)
{
    return kembrot::ui::runtime::artworkSha256 (bytes);
}

juce::MemoryBlock zlibCompress (const juce::MemoryBlock& bytes)
{
    // Holds the worst-case size going in as buffer capacity; compress2 replaces it with the real
    // stream size.
    auto length = compressBound ((uLong) bytes.getSize());
    juce::MemoryBlock out ((size_t) length);

    if (compress2 (static_cast<Bytef*> (out.getData()), &length, static_cast<const Bytef*> (bytes.getData()),
                   (uLong) bytes.getSize(), 6)
        != Z_OK)
        throw std::runtime_error ("zlib compression failed");

    // Cuts off the unused tail, which would otherwise count as payload.
    out.setSize ((size_t) length);
    return out;
}

void appendLittleEndian (juce::MemoryBlock& bytes, std::uint64_t value, int byteCount)
{
    ByteWriter writer;
    writer.integer (value, byteCount);
    bytes.append (writer.bytes.data(), writer.bytes.size());
}

void ByteWriter::integer (std::uint64_t value, int byteCount)
{
    // Writes the lowest byte first and drops bytes beyond the count: 0x0102 in 4 bytes becomes 02
    // 01 00 00. The count must not exceed 8, the width of the value.
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back ((std::uint8_t) (value >> (8 * i)));
}

// The data must not point into this writer's own bytes, since the insert may reallocate them.
void ByteWriter::raw (const void* data, size_t size)
{
    const auto* begin = static_cast<const std::uint8_t*> (data);
    bytes.insert (bytes.end(), begin, begin + size);
}
} // namespace quarmelo::test
