/*
 * Builds a tiled image archive in memory or on disk, with fields a test can falsify one at a time.
 * layout() cuts the added images into tiles, stores equal tiles once and records which tile fills
 * each place, then describes the images in JSON metadata. The layout it returns may be changed
 * before bytes() or writeTo() turns it into a file of header, payloads and index, in that order.
 * Optional fields replace a computed value where they are set; the rest of the file is still
 * worked out from the real data.
 */
#include "OrderArchiveWriter.h"

#include <algorithm>
#include <map>

namespace quarmelo::test
{
namespace
{
juce::var object()
{
    return juce::var (new juce::DynamicObject());
}

// Magic 8, version 4, flags 4, index offset 8, index length 8 and a SHA-256 digest of 32 bytes: 64
// in all, so the first payload starts here.
constexpr std::uint64_t headerSize = 64;
} // namespace

void OrderArchiveLayout::set (const juce::var& target, const juce::String& key, const juce::var& value)
{
    // The target must hold a DynamicObject, or the pointer is null. A const var will do, because
    // the var only refers to the shared object that is changed.
    target.getDynamicObject()->setProperty (key, value);
}

// Length-prefixed metadata text, then one record per tile, then the tile references, with no
// padding between them.
juce::MemoryBlock OrderArchiveLayout::indexBytes() const
{
    const auto text = metadataText.value_or (juce::JSON::toString (metadata, true));
    juce::MemoryBlock out;
    appendLittleEndian (out, metadataLength.value_or ((std::uint32_t) text.getNumBytesAsUTF8()), 4);
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Offsets count from the start of the file, not from the first payload.
    auto offset = headerSize;

    for (const auto& tile : tiles)
    {
        appendLittleEndian (out, tile.recordOffset.value_or (offset), 8);
        appendLittleEndian (out, tile.recordLength.value_or ((std::uint32_t) tile.payload.getSize()), 4);
        appendLittleEndian (out, (std::uint64_t) tile.width, 2);
        appendLittleEndian (out, (std::uint64_t) tile.height, 2);
        out.append (tile.pixelDigest.getData(), tile.pixelDigest.getSize());
        // Advances by the real payload size, not by an overridden recordLength or recordOffset, so
        // falsifying one record leaves the offsets of the later tiles true.
        offset += tile.payload.getSize() + (std::uint64_t) tile.spareBytesAfter;
    }

    for (const auto reference : references)
        appendLittleEndian (out, reference, 4);

    return out;
}

juce::MemoryBlock OrderArchiveLayout::bytes() const
{
    const auto index = indexBytes();
    juce::MemoryBlock payloads;

    for (const auto& tile : tiles)
    {
        payloads.append (tile.payload.getData(), tile.payload.getSize());
        const juce::MemoryBlock spare ((size_t) tile.spareBytesAfter, true);
        payloads.append (spare.getData(), spare.getSize());
    }

    // Hashes the index with its overrides already in it, so a falsified index still carries a
    // matching digest unless headerDigest is set too.
    juce::MemoryBlock digest;
    digest.loadFromHexString (sha256Hex (index));

    juce::MemoryBlock out (magic, 8);
    appendLittleEndian (out, version, 4);
    appendLittleEndian (out, flags, 4);
    // The index follows the payloads: with 100 payload bytes its offset is 64 + 100 = 164.
    appendLittleEndian (out, indexOffset.value_or (headerSize + payloads.getSize()), 8);
    appendLittleEndian (out, indexLength.value_or (index.getSize()), 8);
    const auto& headerDigestBytes = headerDigest ? *headerDigest : digest;
    out.append (headerDigestBytes.getData(), headerDigestBytes.getSize());
    out.append (payloads.getData(), payloads.getSize());
    out.append (index.getData(), index.getSize());
    return out;
}

void OrderArchiveLayout::writeTo (const juce::File& file) const
{
    const auto data = bytes();
    file.replaceWithData (data.getData(), data.getSize());
}

//==============================================================================
OrderArchiveWriter::OrderArchiveWriter (int versionToWrite, int canvasWidth, int canvasHeight, int tile)
    : version (versionToWrite), width (canvasWidth), height (canvasHeight), tileSize (tile)
{
}

std::vector<std::array<int, 5>> OrderArchiveWriter::allEngineOrders()
{
    std::vector<std::array<int, 5>> orders;
    std::array<int, 5> order { 0, 1, 2, 3, 4 };

    // next_permutation reaches every order only from the sorted one, and returns false after the
    // last: 5! = 120 orders.
    do
        orders.push_back (order);
    while (std::next_permutation (order.begin(), order.end()));

    return orders;
}

// tileSize must be above zero, or the tile loops never advance.
OrderArchiveLayout OrderArchiveWriter::layout() const
{
    OrderArchiveLayout result;
    result.version = (std::uint32_t) version;

    std::map<juce::String, std::uint32_t> tileByDigest;
    juce::Array<juce::var> imageList;

    for (const auto& image : images)
    {
        for (int y = 0; y < height; y += tileSize)
        {
            for (int x = 0; x < width; x += tileSize)
            {
                // Tiles at the right and bottom edges are clipped: a canvas 100 wide with tiles of
                // 64 gives widths 64 and 36.
                const auto w = std::min (tileSize, width - x);
                const auto h = std::min (tileSize, height - y);
                const auto pixels = image.picture.region (x, y, w, h);
                // The size belongs to the key because 2 x 8 and 4 x 4 tiles of one colour have the
                // same bytes and so the same digest.
                const auto key = sha256Hex (pixels) + juce::String (w) + "x" + juce::String (h);
                auto found = tileByDigest.find (key);

                if (found == tileByDigest.end())
                {
                    OrderTile tile;
                    tile.payload = zlibCompress (pixels);
                    tile.width = w;
                    tile.height = h;
                    tile.pixelDigest.loadFromHexString (sha256Hex (pixels));
                    result.tiles.push_back (std::move (tile));
                    // The tile has just been appended, so size() - 1 is its own index.
                    found = tileByDigest.emplace (key, (std::uint32_t) result.tiles.size() - 1).first;
                }

                // One reference per tile place, repeated tiles included, row by row and image
                // after image.
                result.references.push_back (found->second);
            }
        }

        auto entry = object();
        juce::Array<juce::var> order;

        for (const auto engine : image.engineOrder)
            order.add (engine);

        OrderArchiveLayout::set (entry, "engineOrder", order);

        if (image.skin.isNotEmpty())
            OrderArchiveLayout::set (entry, "skin", image.skin);

        OrderArchiveLayout::set (entry, "sourceSha256", sha256Hex (image.picture.block()).replace ("0", "1"));
        OrderArchiveLayout::set (entry, "rgbaSha256", sha256Hex (image.picture.block()));
        imageList.add (entry);
    }

    result.metadata = object();
    OrderArchiveLayout::set (result.metadata, "schema", "quarmelo-lossless-order-prototype/v" + juce::String (version));
    OrderArchiveLayout::set (result.metadata, "canvas", juce::Array<juce::var> { width, height });
    OrderArchiveLayout::set (result.metadata, "tileSize", tileSize);
    // Counts distinct tiles, so it is read only after all images have been cut.
    OrderArchiveLayout::set (result.metadata, "tileCount", (int) result.tiles.size());
    OrderArchiveLayout::set (result.metadata, "images", imageList);
    return result;
}
} // namespace quarmelo::test
