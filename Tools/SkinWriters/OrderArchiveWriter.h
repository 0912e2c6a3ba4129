#pragma once

#include "SkinPictures.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace quarmelo::test
{
/** One stored tile of an order archive: its zlib payload and record. */
struct OrderTile
{
    juce::MemoryBlock payload;
    int width = 0;
    int height = 0;
    /** The raw SHA-256 of the tile's pixels, as the record carries it. */
    juce::MemoryBlock pixelDigest;
    /** Bytes written after the payload that no record counts. */
    int spareBytesAfter = 0;
    /** When set, the record says this instead of the payload's true place
        or length. */
    std::optional<std::uint64_t> recordOffset;
    std::optional<std::uint32_t> recordLength;
};

/** A "KWDTILE" file spelt out field by field. Unless told otherwise the
    header carries the true index digest and record offsets follow the
    payloads as written; tests change any part, then write it. */
struct OrderArchiveLayout
{
    char magic[8] = { 'K', 'W', 'D', 'T', 'I', 'L', 'E', '\0' };
    std::uint32_t version = 1;
    std::uint32_t flags = 0;
    std::optional<std::uint64_t> indexOffset;
    std::optional<std::uint64_t> indexLength;
    /** When set, the header carries these 32 bytes instead of the index's
        digest. */
    std::optional<juce::MemoryBlock> headerDigest;
    juce::var metadata;
    std::optional<juce::String> metadataText;
    std::optional<std::uint32_t> metadataLength;
    std::vector<OrderTile> tiles;
    std::vector<std::uint32_t> references;

    juce::var image (int number) const { return metadata["images"][number]; }
    static void set (const juce::var& object, const juce::String& key, const juce::var& value);

    juce::MemoryBlock indexBytes() const;
    /** The digest the reader must be given: that of the index written. */
    juce::String indexSha256() const { return sha256Hex (indexBytes()); }
    juce::MemoryBlock bytes() const;
    void writeTo (const juce::File& file) const;
};

/** One background of an archive. */
struct OrderImage
{
    std::array<int, 5> engineOrder { 0, 1, 2, 3, 4 };
    juce::String skin;
    RgbaPicture picture;
};

/** Cuts backgrounds into tiles, stores every distinct tile once and writes
    the index, as the artwork tools do. */
class OrderArchiveWriter
{
public:
    OrderArchiveWriter (int version, int width, int height, int tileSize);

    void addImage (OrderImage image) { images.push_back (std::move (image)); }

    /** Every one of the 120 engine orders, in a fixed order. */
    static std::vector<std::array<int, 5>> allEngineOrders();

    OrderArchiveLayout layout() const;

    /** The same for `count` backgrounds made one at a time by `imageAt`
        instead of held in `images`: full-size archives of 120 backgrounds
        would not fit in memory at once. */
    OrderArchiveLayout layoutOf (size_t count, const std::function<OrderImage (size_t)>& imageAt) const;

    int version, width, height, tileSize;
    std::vector<OrderImage> images;
};
} // namespace quarmelo::test
