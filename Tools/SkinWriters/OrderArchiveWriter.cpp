/*
 * Builds a tiled archive of equally sized backgrounds in memory, then serialises it. The writer
 * first turns images into a layout of compressed tiles, references and metadata, and the layout
 * can be altered before its bytes are asked for. The file is a 64-byte header, the payloads, then
 * the index, whose digest sits in the header. Offsets, lengths and digest are worked out during
 * serialisation, so a changed tile or metadata is picked up unless an optional override is set.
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

constexpr std::uint64_t headerSize = 64;
} // namespace

// The target must already hold a DynamicObject. It can be const because the var only refers to
// that object, and the object is what changes.
void OrderArchiveLayout::set (const juce::var& target, const juce::String& key, const juce::var& value)
{
    target.getDynamicObject()->setProperty (key, value);
}

juce::MemoryBlock OrderArchiveLayout::indexBytes() const
{
    const auto text = metadataText.value_or (juce::JSON::toString (metadata, true));
    ByteWriter out;
    out.integer (metadataLength.value_or ((std::uint32_t) text.getNumBytesAsUTF8()), 4);
    out.raw (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Payloads start right after the header, so the first true offset is 64: 8 + 4 + 4 + 8 + 8
    // bytes of fields and a 32-byte digest.
    auto offset = headerSize;

    for (const auto& tile : tiles)
    {
        out.integer (tile.recordOffset.value_or (offset), 8);
        out.integer (tile.recordLength.value_or ((std::uint32_t) tile.payload.getSize()), 4);
        out.integer ((std::uint64_t) tile.width, 2);
        out.integer ((std::uint64_t) tile.height, 2);
        out.raw (tile.pixelDigest);
        // Advances by what is really written, even if this record's offset or length is
        // overridden, so later records stay true. A first payload of 100 bytes with 4 spare puts
        // the second at 64 + 104 = 168.
        offset += tile.payload.getSize() + (std::uint64_t) tile.spareBytesAfter;
    }

    for (const auto reference : references)
        out.integer (reference, 4);

    return out.block();
}

juce::MemoryBlock OrderArchiveLayout::bytes() const
{
    // The index comes first because the header needs its digest and size, though it is written
    // last.
    const auto index = indexBytes();
    ByteWriter payloads;

    for (const auto& tile : tiles)
    {
        payloads.raw (tile.payload);
        payloads.bytes.resize (payloads.bytes.size() + (size_t) tile.spareBytesAfter, 0);
    }

    juce::MemoryBlock digest;
    digest.loadFromHexString (sha256Hex (index));

    ByteWriter out;
    out.raw (magic, 8);
    out.integer (version, 4);
    out.integer (flags, 4);
    out.integer (indexOffset.value_or (headerSize + payloads.bytes.size()), 8);
    out.integer (indexLength.value_or (index.getSize()), 8);
    out.raw (headerDigest ? *headerDigest : digest);
    out.raw (payloads.bytes.data(), payloads.bytes.size());
    out.raw (index);
    return out.block();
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
    // Must start in ascending order: next_permutation stops after the last ordering, so any other
    // start would skip the earlier ones.
    std::array<int, 5> order { 0, 1, 2, 3, 4 };

    do
        orders.push_back (order);
    while (std::next_permutation (order.begin(), order.end()));

    return orders;
}

OrderArchiveLayout OrderArchiveWriter::layout() const
{
    return layoutOf (images.size(), [this] (size_t i) { return images[i]; });
}

OrderArchiveLayout OrderArchiveWriter::layoutOf (size_t count, const std::function<OrderImage (size_t)>& imageAt) const
{
    OrderArchiveLayout result;
    result.version = (std::uint32_t) version;

    // Shared by all images, so a tile repeated in a later background reuses the first one's
    // number.
    std::map<juce::String, std::uint32_t> tileByDigest;
    juce::Array<juce::var> imageList;

    for (size_t number = 0; number < count; ++number)
    {
        const auto image = imageAt (number);

        // References run row by row within an image, and image after image. The tile size must be
        // positive or these loops would not advance.
        for (int y = 0; y < height; y += tileSize)
        {
            for (int x = 0; x < width; x += tileSize)
            {
                // Edge tiles are cut short, not padded: a width of 100 with tiles of 64 gives
                // widths 64 and 36.
                const auto w = std::min (tileSize, width - x);
                const auto h = std::min (tileSize, height - y);
                const auto pixels = image.picture.region (x, y, w, h);
                // The size is part of the key because equal bytes can have different shapes: one
                // colour as 4x1 or 2x2 gives the same 16 bytes.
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
                    // Runs after the push_back, so size minus one is the new tile's index.
                    found = tileByDigest.emplace (key, (std::uint32_t) result.tiles.size() - 1).first;
                }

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
    // Counted once the loop has found every distinct tile; tiles added to the layout later do not
    // update it.
    OrderArchiveLayout::set (result.metadata, "tileCount", (int) result.tiles.size());
    OrderArchiveLayout::set (result.metadata, "images", imageList);
    return result;
}
} // namespace quarmelo::test
