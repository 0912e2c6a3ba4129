/*
 * Collects PNG payloads with their raw pixels and turns them into a package of header, payloads
 * and a JSON index at the end. Assets refer to payloads by the index returned when they were
 * added, so payloads come first. The writer's layout step then fixes offsets and digests, and the
 * resulting layout can still be altered before it is serialised. Values set explicitly there
 * replace the derived index text, offset or length.
 */
#include "ArtPackageWriter.h"

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/ArtworkDigest.h"

#include <set>

namespace quarmelo::test
{
using kembrot::ui::runtime::ArtPackage;

namespace
{
juce::var object()
{
    return juce::var (new juce::DynamicObject());
}

std::int64_t alignedUp (std::int64_t offset)
{
    // Rounds up to a multiple of 8 and leaves multiples alone: 13 becomes 16, and 16 stays 16.
    return (offset + 7) & ~std::int64_t (7);
}
} // namespace

void ArtPackageLayout::set (const juce::var& target, const juce::String& key, const juce::var& value)
{
    // The target must hold a DynamicObject. A var only refers to it, so the property is set on the
    // shared object even through a const reference.
    target.getDynamicObject()->setProperty (key, value);
}

juce::String ArtPackageLayout::indexJson() const
{
    return indexText.value_or (juce::JSON::toString (index, true));
}

juce::MemoryBlock ArtPackageLayout::bytes() const
{
    const auto text = indexJson();
    std::int64_t dataEnd = ArtPackage::headerSize;

    // Takes the furthest end, not the last one, so payloads may be listed in any order. With no
    // payloads the data ends right after the header.
    for (const auto& [offset, payload] : payloads)
        dataEnd = std::max (dataEnd, offset + (std::int64_t) payload.getSize());

    // Zero filling gives the gaps between payloads defined contents, so equal layouts yield equal
    // bytes.
    juce::MemoryBlock out ((size_t) dataEnd, true);
    out.copyFrom (magic, 0, 8);

    for (const auto& [offset, payload] : payloads)
        out.copyFrom (payload.getData(), (int) offset, payload.getSize());

    juce::MemoryBlock header;
    appendLittleEndian (header, version, 4);
    appendLittleEndian (header, flags, 4);
    // The index text is always appended at dataEnd; an explicit offset or length changes only what
    // the header records. The default length counts UTF-8 bytes, not characters.
    appendLittleEndian (header, (std::uint64_t) indexOffset.value_or (dataEnd), 8);
    appendLittleEndian (header, (std::uint64_t) indexLength.value_or ((std::int64_t) text.getNumBytesAsUTF8()), 8);
    out.copyFrom (header.getData(), 8, header.getSize());
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return out;
}

juce::String ArtPackageLayout::writeTo (const juce::File& file) const
{
    const auto data = bytes();
    file.replaceWithData (data.getData(), data.getSize());
    return sha256Hex (data);
}

//==============================================================================
int ArtPackageWriter::addPicture (const RgbaPicture& picture, bool withAlpha)
{
    return addPayload (PngParts::of (picture, withAlpha).bytes(), picture.width, picture.height, picture.block());
}

int ArtPackageWriter::addPayload (juce::MemoryBlock png, int width, int height, juce::MemoryBlock rgba)
{
    payloads.push_back ({ std::move (png), width, height, std::move (rgba), 0 });
    // This index is the chunk number for addAsset, and it becomes the chunk's id in the index.
    return (int) payloads.size() - 1;
}

void ArtPackageWriter::addAsset (const juce::String& id, int chunk)
{
    assets.emplace_back (id, chunk);
}

void ArtPackageWriter::addAssetPerChunk()
{
    // Chunks that already have an asset are skipped: with three payloads and an asset on chunk 1,
    // art-0 and art-2 are added. Payloads added afterwards are not covered until the next call,
    // and repeated calls add no duplicates.
    std::set<int> named;

    for (const auto& asset : assets)
        named.insert (asset.second);

    for (int chunk = 0; chunk < (int) payloads.size(); ++chunk)
        if (named.count (chunk) == 0)
            addAsset ("art-" + juce::String (chunk), chunk);
}

juce::var ArtPackageWriter::encodingObject()
{
    // Built anew on each call because layout() adds a width and height to the copy it uses as
    // descriptor; a shared object would mix up the chunks' sizes.
    auto encoding = object();
    ArtPackageLayout::set (encoding, "channels", "RGBA");
    ArtPackageLayout::set (encoding, "bits_per_channel", 8);
    ArtPackageLayout::set (encoding, "alpha", "straight");
    ArtPackageLayout::set (encoding, "color_encoding", "display-referred-sRGB");
    ArtPackageLayout::set (encoding, "origin", "top-left");
    ArtPackageLayout::set (encoding, "row_order", "top-to-bottom");
    ArtPackageLayout::set (encoding, "packing", "tight");
    return encoding;
}

juce::String ArtPackageWriter::canonicalSha256 (int width, int height, const juce::MemoryBlock& rgba)
{
    return kembrot::ui::runtime::artworkCanonicalSha256 (ArtPackage::canonicalDescriptor (width, height), rgba);
}

ArtPackageLayout ArtPackageWriter::layout() const
{
    ArtPackageLayout result;
    auto index = object();
    ArtPackageLayout::set (index, "schema", "zarni-art-package");
    ArtPackageLayout::set (index, "version", 1);
    ArtPackageLayout::set (index, "codec", "png");
    ArtPackageLayout::set (index, "encoding", encodingObject());

    juce::Array<juce::var> chunkList;
    std::vector<juce::String> canonical;
    std::int64_t offset = ArtPackage::headerSize;

    for (const auto& payload : payloads)
    {
        // The gap is added before rounding, so the offset stays aligned: 101 with a gap of 10
        // gives 111, then 112.
        offset = alignedUp (offset + payload.gapBefore);
        result.payloads.emplace_back (offset, payload.png);

        auto descriptor = encodingObject();
        ArtPackageLayout::set (descriptor, "width", payload.width);
        ArtPackageLayout::set (descriptor, "height", payload.height);
        canonical.push_back (canonicalSha256 (payload.width, payload.height, payload.rgba));

        auto chunk = object();
        // The list has not yet grown by this chunk, so its size equals the payload's index.
        ArtPackageLayout::set (chunk, "id", (int) chunkList.size());
        ArtPackageLayout::set (chunk, "offset", (juce::int64) offset);
        ArtPackageLayout::set (chunk, "length", (juce::int64) payload.png.getSize());
        ArtPackageLayout::set (chunk, "descriptor", descriptor);
        // The cast applies to the width first, so the whole product is computed in 64 bits.
        ArtPackageLayout::set (chunk, "decoded_length", (juce::int64) payload.width * payload.height * 4);
        ArtPackageLayout::set (chunk, "payload_sha256", sha256Hex (payload.png));
        ArtPackageLayout::set (chunk, "rgba_sha256", sha256Hex (payload.rgba));
        ArtPackageLayout::set (chunk, "canonical_pixel_sha256", canonical.back());
        chunkList.add (chunk);
        offset += (std::int64_t) payload.png.getSize();
    }

    juce::Array<juce::var> assetList;

    for (const auto& [id, chunk] : assets)
    {
        auto asset = object();
        ArtPackageLayout::set (asset, "id", id);
        ArtPackageLayout::set (asset, "chunk", chunk);
        // This digest covers the UTF-8 bytes of the id, so assets sharing a chunk differ here but
        // have the same pixel digest.
        ArtPackageLayout::set (asset, "source_file_sha256", sha256Hex (juce::MemoryBlock (id.toRawUTF8(), id.getNumBytesAsUTF8())));
        // An asset naming a chunk that was not added makes at() throw std::out_of_range; a
        // negative number does too, as the cast makes it huge.
        ArtPackageLayout::set (asset, "canonical_pixel_sha256", canonical.at ((size_t) chunk));
        assetList.add (asset);
    }

    // The lists are stored only once filled, since a var takes its own copy of an array.
    ArtPackageLayout::set (index, "chunks", chunkList);
    ArtPackageLayout::set (index, "assets", assetList);
    result.index = index;
    return result;
}
} // namespace quarmelo::test
