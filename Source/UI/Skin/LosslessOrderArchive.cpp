// Opening an order tile archive: the header, the index proved against the
// manifest's digest, and every metadata, record and reference rule, checked
// in the order that decides which sentence a damaged archive gets.

#include "UI/Skin/LosslessOrderArchive.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "Text/OutsideJson.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinRefusal.h"

#include <cstring>
#include <set>
#include <utility>

namespace vornith::skin::native
{
namespace
{
// Opening runs once, in a fixed order, and each step leans on fields an earlier one set: the
// header gives indexOffset, the metadata gives the tile size, tile count and recordsOffset, and
// the shape check derives referencesOffset from them. Only the index is held in memory; the
// payloads between header and index are checked by offset and length alone. record() and
// reference() then pick values straight out of the index bytes, relying on the shape check having
// proved that the tables fill the index exactly.
constexpr char archiveMagic[8] = { 'K', 'W', 'D', 'T', 'I', 'L', 'E', '\0' };
constexpr std::uint32_t recordsPerCancelCheck = 1024;

// The metadata is a few levels deep; juce::JSON::parse recurses once per
// level with no bound of its own, so deeper text is refused before it runs.
constexpr int deepestMetadataNesting = 256;

// Assembled byte by byte, so the host's byte order does not matter and the pointer needs no
// alignment; the records start right after text of arbitrary length. Bytes 01 02 00 00 give 513.
std::uint32_t littleEndian32 (const std::uint8_t* bytes)
{
    return std::uint32_t (bytes[0]) | (std::uint32_t (bytes[1]) << 8) | (std::uint32_t (bytes[2]) << 16)
           | (std::uint32_t (bytes[3]) << 24);
}

std::uint64_t littleEndian64 (const std::uint8_t* bytes)
{
    return std::uint64_t (littleEndian32 (bytes)) | (std::uint64_t (littleEndian32 (bytes + 4)) << 32);
}

// Tests the stored type, not the value: a double or a string fails even when it spells a whole
// number, so the casts made afterwards never convert.
bool isJsonInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

bool isDigestText (const juce::var& value)
{
    return value.isString() && state::isSha256Hex (value.toString());
}

// Rounds up, so a partly filled tile at the edge gets a cell of its own: 1000 pixels in tiles of
// 256 give 1255 / 256 = 4. The tile size must not be zero, which readMetadata ensures.
std::uint32_t cellsAlong (int length, std::uint32_t tileSize)
{
    return ((std::uint32_t) length + tileSize - 1) / tileSize;
}

// Version 1 allows no skin name and yields an empty string; version 2 demands one of the two names
// below. Every other case falls through to the refusal, which throws.
juce::String skinOf (const juce::var& image, int version)
{
    const auto skin = image.getProperty ("skin", {});

    if (version == 1)
    {
        if (skin.isVoid() || (skin.isString() && skin.toString().isEmpty()))
            return {};
    }
    else if (skin.isString() && (skin.toString() == "silver-console" || skin.toString() == "ember-walnut"))
    {
        return skin.toString();
    }

    refuse ("Invalid order archive skin");
}

std::array<int, 5> engineOrderOf (const juce::var& image)
{
    const auto value = image.getProperty ("engineOrder", {});
    const auto* order = value.getArray();

    if (order == nullptr || order->size() != 5)
        refuse ("Order archive engine order missing");

    std::array<int, 5> engines {};
    // One bit per engine already placed. After 2 and 0 the mask is 0b00101, so a second 2 is
    // refused; five different values from 0 to 4 can only be a full permutation.
    unsigned seen = 0;

    for (int position = 0; position < 5; ++position)
    {
        const auto& engine = order->getReference (position);

        // The range tests must come before the shift, which is only meaningful for a small,
        // non-negative count.
        if (! isJsonInteger (engine) || (juce::int64) engine < 0 || (juce::int64) engine > 4
            || (seen & (1u << (int) engine)) != 0)
            refuse ("Invalid order archive engine order");

        engines[(size_t) position] = (int) engine;
        seen |= 1u << engines[(size_t) position];
    }

    return engines;
}
} // namespace

LosslessOrderArchive::LosslessOrderArchive (const juce::File& archiveFile, const juce::String& expectedIndexSha256,
                                            juce::Point<int> expectedCanvas, const std::function<bool()>& cancel)
    : file (archiveFile)
{
    refuseIfCancelled (cancel);

    // A negative size would turn into a huge unsigned number, so it is raised to 0 and fails the
    // length test instead.
    const auto fileSize = (std::uint64_t) std::max<juce::int64> (file.getSize(), 0);

    if (! vornith::state::FileStatus::isRegularFile (file) || fileSize < headerSize || fileSize > largestFileSize)
        refuse ("Invalid order archive length");

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        refuse ("Order archive open failed");

    const auto version = (int) readHeader (stream, fileSize, expectedIndexSha256);
    readIndexBytes (stream, fileSize - indexOffset, expectedIndexSha256);

    const auto images = readMetadata (version, expectedCanvas);
    // Must precede the record and reference checks: it sets referencesOffset and proves that both
    // tables lie inside the index.
    checkShape();
    checkTileRecords (cancel);
    readEntries (images, version);
    checkReferences();
}

// Layout of the 64 bytes: magic at 0, version at 8, a zero word at 12, index offset at 16, index
// length at 24 and the binary index digest at 32. Sets indexOffset and returns the version, which
// is 1 or 2.
std::uint64_t LosslessOrderArchive::readHeader (juce::FileInputStream& stream, std::uint64_t fileSize,
                                                const juce::String& expectedIndexSha256)
{
    std::uint8_t header[headerSize] {};

    if (stream.read (header, (int) headerSize) != (int) headerSize)
        refuse ("Order archive header truncated");

    const auto version = littleEndian32 (header + 8);

    if (std::memcmp (header, archiveMagic, 8) != 0 || (version != 1 && version != 2) || littleEndian32 (header + 12) != 0)
        refuse ("Unsupported order archive header");

    indexOffset = littleEndian64 (header + 16);
    const auto indexLength = littleEndian64 (header + 24);

    // The offset is compared with the file size before the subtraction, which could otherwise
    // wrap. The index must end exactly at the end of the file, and needs at least 4 bytes for the
    // metadata length word.
    if (indexOffset < headerSize || indexOffset > fileSize || indexLength < 4 || indexLength > largestIndexLength
        || indexLength != fileSize - indexOffset)
        refuse ("Invalid order archive index bounds");

    // Compares only the digest the header claims, before up to 64 MiB are read; readIndexBytes
    // then proves the bytes themselves.
    if (! state::isSha256Hex (expectedIndexSha256)
        || juce::String::toHexString (header + 32, 32, 0) != expectedIndexSha256)
        refuse ("Order archive index identity differs");

    return version;
}

void LosslessOrderArchive::readIndexBytes (juce::FileInputStream& stream, std::uint64_t indexLength,
                                           const juce::String& expectedSha256)
{
    index.setSize ((size_t) indexLength);

    if (! stream.setPosition ((juce::int64) indexOffset)
        || stream.read (index.getData(), (int) indexLength) != (int) indexLength)
        refuse ("Order archive index truncated");

    // Nothing in the index is interpreted until this comparison has passed.
    if (kembrot::ui::runtime::artworkSha256 (index) != expectedSha256)
        refuse ("Order archive index hash mismatch");
}

juce::var LosslessOrderArchive::readMetadata (int version, juce::Point<int> expectedCanvas)
{
    const auto* bytes = static_cast<const std::uint8_t*> (index.getData());
    const auto metadataLength = littleEndian32 (bytes);

    // The sum is made in 64 bits so that it cannot wrap before it is compared with the index size.
    if (metadataLength < 1 || metadataLength > largestMetadataLength || 4 + (std::uint64_t) metadataLength > index.getSize())
        refuse ("Invalid order archive metadata length");

    recordsOffset = 4 + (std::uint64_t) metadataLength;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 4), (int) metadataLength);
    const auto metadata = text::parseOutsideJson (text, deepestMetadataNesting);

    const auto schema = metadata.getProperty ("schema", {});

    // The version in the schema name has to agree with the one in the binary header.
    if (! schema.isString() || schema.toString() != "quarmelo-lossless-order-prototype/v" + juce::String (version))
        refuse ("Unsupported order archive schema");

    const auto canvasValue = metadata.getProperty ("canvas", {});
    const auto* size = canvasValue.getArray();

    if (size == nullptr || size->size() != 2 || ! isJsonInteger (size->getReference (0))
        || ! isJsonInteger (size->getReference (1)))
        refuse ("Invalid order archive canvas");

    const auto width = (juce::int64) size->getReference (0);
    const auto height = (juce::int64) size->getReference (1);

    // The sides are bounded before they are multiplied, so the product cannot overflow. The pixel
    // limit is the tighter one: 8192 by 2048 just fits, 8192 by 2049 does not.
    if (width != expectedCanvas.x || height != expectedCanvas.y || width < 1 || width > largestCanvasSide
        || height < 1 || height > largestCanvasSide || width * height > largestCanvasPixels)
        refuse ("Order archive canvas differs");

    canvas = { (int) width, (int) height };

    const auto tileSizeValue = metadata.getProperty ("tileSize", {});
    const auto tileCountValue = metadata.getProperty ("tileCount", {});

    if (! isJsonInteger (tileSizeValue) || ! isJsonInteger (tileCountValue))
        refuse ("Invalid order archive tile metadata");

    const auto size64 = (juce::int64) tileSizeValue;
    const auto count64 = (juce::int64) tileCountValue;

    if ((size64 != 32 && size64 != 64 && size64 != 128 && size64 != 256) || count64 < 1 || count64 > largestTileCount)
        refuse ("Invalid order archive tile counts");

    tileSize = (std::uint32_t) size64;
    tileCount = (std::uint32_t) count64;

    const auto images = metadata.getProperty ("images", {});
    const auto* list = images.getArray();
    // A missing or non-array value counts as -1, which both versions refuse below.
    const auto count = list != nullptr ? list->size() : -1;

    // Five engines have 120 orders. Version 2 needs exactly 240 images, and as readEntries refuses
    // duplicates, these must be every order in both skins.
    if (version == 1 ? (count < 1 || count > version1MostImages) : count != version2Images)
        refuse ("Invalid order archive image count");

    declaredImages = (std::uint64_t) count;
    return images;
}

// A canvas of 1000 by 600 with tiles of 256 has 4 by 3 cells, so 12 references of 4 bytes per
// image.
void LosslessOrderArchive::checkShape()
{
    tilesAcross = cellsAlong (canvas.x, tileSize);
    tilesPerImage = tilesAcross * cellsAlong (canvas.y, tileSize);
    referencesOffset = recordsOffset + recordSize * tileCount;

    // Equality, not just a lower bound: neither table can run past the index and no unexplained
    // bytes may follow.
    if (referencesOffset + 4 * declaredImages * tilesPerImage != index.getSize())
        refuse ("Order archive index shape differs");
}

// Payloads must lie back to back in record order, starting right after the header. If the first
// tile takes 500 bytes at offset 64, the second must start at 564, so tiles can neither overlap
// nor leave gaps.
void LosslessOrderArchive::checkTileRecords (const std::function<bool()>& cancel) const
{
    std::uint64_t runningOffset = headerSize;

    for (std::uint32_t number = 0; number < tileCount; ++number)
    {
        if (number % recordsPerCancelCheck == 0)
            refuseIfCancelled (cancel);

        const auto tile = record (number);
        // Four bytes per pixel plus 128 of allowance: a 256 by 256 tile may take at most 262272
        // bytes.
        const auto largestLength = (std::uint64_t) tile.width * (std::uint64_t) tile.height * 4 + 128;

        // runningOffset never passes indexOffset, because each length is held to the bytes
        // remaining; the subtraction therefore cannot wrap.
        if (tile.payloadOffset != runningOffset || tile.width < 1 || tile.width > (int) tileSize || tile.height < 1
            || tile.height > (int) tileSize || tile.compressedLength < 1 || tile.compressedLength > largestLength
            || tile.compressedLength > indexOffset - runningOffset)
            refuse ("Invalid order archive tile record");

        runningOffset += tile.compressedLength;
    }

    if (runningOffset != indexOffset)
        refuse ("Order archive payload gap");
}

// Entries keep the order of the metadata list, since decode() addresses a background by its
// position there. The array is known to exist because readMetadata has counted it.
void LosslessOrderArchive::readEntries (const juce::var& images, int version)
{
    std::set<std::pair<juce::String, std::array<int, 5>>> seen;

    for (const auto& image : *images.getArray())
    {
        Entry entry;
        entry.engineOrder = engineOrderOf (image);
        entry.skin = skinOf (image, version);

        // The skin is part of the key, so version 2 may repeat an order once per skin, while in
        // version 1, where skins are empty, the order alone must be unique.
        if (! seen.emplace (entry.skin, entry.engineOrder).second)
            refuse ("Duplicate order archive engine order");

        const auto source = image.getProperty ("sourceSha256", {});
        const auto rgba = image.getProperty ("rgbaSha256", {});

        if (! isDigestText (source) || ! isDigestText (rgba))
            refuse ("Invalid order archive image hash");

        entry.sourceSha256 = source.toString();
        entry.rgbaSha256 = rgba.toString();
        imageEntries.push_back (std::move (entry));
    }
}

// Proves that every cell names an existing tile, so a reference can be passed to record() as it
// stands.
void LosslessOrderArchive::checkReferences() const
{
    const auto total = declaredImages * tilesPerImage;

    for (std::uint64_t position = 0; position < total; ++position)
        if (reference (position) >= tileCount)
            refuse ("Invalid order archive tile reference");
}

// A record is 48 bytes: offset 8, length 4, width 2, height 2 and digest 32. The number must be
// below tileCount. pixelDigest points into the index instead of copying it, so it is valid only
// while the index lives.
LosslessOrderArchive::TileRecord LosslessOrderArchive::record (std::uint32_t number) const
{
    const auto* bytes = static_cast<const std::uint8_t*> (index.getData()) + recordsOffset + recordSize * number;

    TileRecord tile;
    tile.payloadOffset = littleEndian64 (bytes);
    tile.compressedLength = littleEndian32 (bytes + 8);
    tile.width = bytes[12] | (bytes[13] << 8);
    tile.height = bytes[14] | (bytes[15] << 8);
    tile.pixelDigest = bytes + 16;
    return tile;
}

std::uint32_t LosslessOrderArchive::reference (std::uint64_t position) const
{
    return littleEndian32 (static_cast<const std::uint8_t*> (index.getData()) + referencesOffset + 4 * position);
}
} // namespace vornith::skin::native
