#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace quarmelo::test
{
/** An RGBA picture as the skin formats store it: R, G, B, A bytes per
    pixel, rows top to bottom, nothing between rows. */
struct RgbaPicture
{
    RgbaPicture() = default;
    /** A deterministic opaque pattern that differs for every seed. */
    RgbaPicture (int width, int height, std::uint32_t seed);

    /** Every pixel the one colour (R, G, B, A). */
    static RgbaPicture filled (int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                               std::uint8_t alpha);

    std::uint8_t* pixel (int x, int y) { return bytes.data() + ((size_t) y * (size_t) width + (size_t) x) * 4; }
    const std::uint8_t* pixel (int x, int y) const { return bytes.data() + ((size_t) y * (size_t) width + (size_t) x) * 4; }

    /** The pixels as one block (the canonical pixels when opaque). */
    juce::MemoryBlock block() const { return { bytes.data(), bytes.size() }; }
    /** The pixels of a rectangle, rows packed. */
    juce::MemoryBlock region (int x, int y, int w, int h) const;
    /** Copies `source` in with its top-left corner at (x, y). */
    void paste (const RgbaPicture& source, int x, int y);

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

/** Lower-case SHA-256 hex of a block, through the production helper. */
juce::String sha256Hex (const juce::MemoryBlock& bytes);

/** A zlib stream (RFC 1950) of the bytes. */
juce::MemoryBlock zlibCompress (const juce::MemoryBlock& bytes);

/** The bytes followed by the little-endian form of an integer. */
void appendLittleEndian (juce::MemoryBlock& bytes, std::uint64_t value, int byteCount);

/** Bytes of a binary file built field by field, growing without copying
    the whole so far at every field (megabytes of tile references). */
struct ByteWriter
{
    void integer (std::uint64_t value, int byteCount);
    void raw (const void* data, size_t size);
    void raw (const juce::MemoryBlock& block) { raw (block.getData(), block.getSize()); }
    juce::MemoryBlock block() const { return { bytes.data(), bytes.size() }; }

    std::vector<std::uint8_t> bytes;
};
} // namespace quarmelo::test
