// The art package's JSON index: every chunk and asset rule, checked in the
// order that decides which sentence a damaged index is reported with.

#include "UI/Skin/ArtPackage.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/SkinRefusal.h"
#include "UI/Skin/StrictJson.h"

#include <set>

namespace kembrot::ui::runtime
{
namespace
{
using vornith::state::isSha256Hex;
using vornith::skin::refuse;

// The seven encoding members that requireEncoding checks, plus width and height.
constexpr int descriptorMemberCount = 9;

// The type test matters because juce::var would also turn a number into text, so toString alone
// could match a value of the wrong type.
bool isText (const juce::var& value, const char* expected)
{
    return value.isString() && value.toString() == expected;
}

bool isDigestText (const juce::var& value)
{
    return value.isString() && isSha256Hex (value.toString());
}

// Anything but an object counts as 0 members, so it can't pass for a full descriptor.
int memberCount (const juce::var& object)
{
    auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr ? dynamic->getProperties().size() : 0;
}
} // namespace

// Accepts integers within minimum and maximum, both included. A missing member arrives as a void
// var and is refused like text or a double. With equal bounds it works as an equality test: 8, 8
// accepts 8 alone.
std::int64_t ArtPackage::number (const juce::var& value, std::int64_t minimum, std::int64_t maximum)
{
    if (! value.isInt() && ! value.isInt64())
        refuse ("Art package integer expected");

    const auto integer = static_cast<juce::int64> (value);

    if (integer < minimum || integer > maximum)
        refuse ("Art package integer is out of range");

    return integer;
}

void ArtPackage::requireEncoding (const juce::var& value)
{
    if (! value.isObject())
        refuse ("Unsupported art pixel encoding");

    const auto textIs = [&value] (const char* key, const char* expected)
    {
        if (! isText (value.getProperty (key, {}), expected))
            refuse ("Unsupported art pixel encoding");
    };

    textIs ("channels", "RGBA");
    // A wrong depth is reported with number's own sentences, not with the encoding sentence used
    // for the text members.
    number (value.getProperty ("bits_per_channel", {}), 8, 8);
    textIs ("alpha", "straight");
    textIs ("color_encoding", "display-referred-sRGB");
    textIs ("origin", "top-left");
    textIs ("row_order", "top-to-bottom");
    textIs ("packing", "tight");
}

// The members stand in alphabetical order without spaces, and artworkCanonicalSha256 hashes a
// descriptor byte for byte, so another order or one added space would give another digest. The
// fixed values are the ones requireEncoding accepts; only height and width vary.
juce::String ArtPackage::canonicalDescriptor (int width, int height)
{
    return "{\"alpha\":\"straight\",\"bits_per_channel\":8,\"channels\":\"RGBA\","
           "\"color_encoding\":\"display-referred-sRGB\",\"height\":"
           + juce::String (height)
           + ",\"origin\":\"top-left\",\"packing\":\"tight\",\"row_order\":\"top-to-bottom\",\"width\":"
           + juce::String (width) + "}";
}

void ArtPackage::readIndex (const HashedRegions& hashed, std::int64_t indexOffset, std::int64_t indexLength,
                            size_t budget)
{
    // The header's range check already keeps the index inside the hashed tail.
    if (indexOffset < hashed.tailOffset || indexOffset - hashed.tailOffset + indexLength > (std::int64_t) hashed.tail.getSize())
        refuse ("Art package index range is invalid");

    // Offsets in the index count from the start of the package, so the tail's own offset is taken
    // off first: with the tail at 1000 and the index at 1200, copying starts at byte 200 of the
    // tail.
    const juce::MemoryBlock bytes (static_cast<const char*> (hashed.tail.getData()) + (indexOffset - hashed.tailOffset),
                                   (size_t) indexLength);
    juce::var index;

    try
    {
        index = parseStrictJson (bytes);
    }
    catch (const std::exception& failure)
    {
        // The parser's message is kept behind a prefix, so the report names both the index and the
        // exact JSON fault.
        throw std::runtime_error (std::string ("Art package index is invalid JSON: ") + failure.what());
    }

    if (! index.isObject() || ! isText (index.getProperty ("schema", {}), "zarni-art-package"))
        refuse ("Unsupported art package index");

    number (index.getProperty ("version", {}), 1, 1);

    if (! isText (index.getProperty ("codec", {}), "png"))
        refuse ("Native art package requires original PNG chunks");

    requireEncoding (index.getProperty ("encoding", {}));
    // Chunks must be read before assets, because readAssets checks each asset against the finished
    // chunk list.
    readChunks (index.getProperty ("chunks", {}), indexOffset, budget);
    readAssets (index.getProperty ("assets", {}));
}

// Expects chunks to be empty on entry, since its size serves as the next expected ID. A chunk is
// appended once all of its own checks have passed.
void ArtPackage::readChunks (const juce::var& list, std::int64_t indexOffset, size_t budget)
{
    const auto* elements = list.getArray();

    // getArray gives null for anything but an array, so a missing list ends here as well.
    if (elements == nullptr || elements->isEmpty() || elements->size() > largestCount)
        refuse ("Invalid art chunk count");

    // Starting at the header's end keeps the first chunk out of the header.
    std::int64_t runningEnd = headerSize;
    std::uint64_t decodedTotal = 0;
    chunks.reserve ((size_t) elements->size());

    for (const auto& element : *elements)
    {
        if (! element.isObject())
            refuse ("Invalid art chunk");

        // IDs must run 0, 1, 2 in list order. That makes an ID equal to its position in chunks,
        // which readAssets uses as a direct index.
        if (number (element.getProperty ("id", {}), 0, largestCount - 1) != (std::int64_t) chunks.size())
            refuse ("Art chunk IDs are not contiguous");

        Chunk chunk;
        chunk.offset = number (element.getProperty ("offset", {}), headerSize, indexOffset);
        chunk.length = number (element.getProperty ("length", {}), 1, largestPayloadLength);

        // Gaps between chunks are allowed, overlaps are not: after a chunk at 64 with length 13,
        // which ends at 77, the next can start at 80 at the earliest. The length is compared with
        // the room left before the index; number has already held the offset to indexOffset, so
        // that difference is not negative.
        if (chunk.offset % 8 != 0 || chunk.offset < runningEnd || chunk.length > indexOffset - chunk.offset)
            refuse ("Art chunks overlap or exceed the data region");

        const auto descriptor = element.getProperty ("descriptor", {});
        requireEncoding (descriptor);

        // Seven members are known to be present by now and the next two reads demand width and
        // height, so an exact count of nine leaves no place for an unknown member.
        if (memberCount (descriptor) != descriptorMemberCount)
            refuse ("Unsupported art chunk descriptor fields");

        chunk.width = (int) number (descriptor.getProperty ("width", {}), 1, 65535);
        chunk.height = (int) number (descriptor.getProperty ("height", {}), 1, 65535);
        chunk.decodedLength = number (element.getProperty ("decoded_length", {}), 4, largestDecodedLength);

        // Four bytes per pixel, so the minimum of 4 is a 1 by 1 picture. The cast comes before the
        // multiplication because 65535 * 65535 * 4 does not fit in 32 bits.
        if (chunk.decodedLength != (std::int64_t) chunk.width * chunk.height * 4)
            refuse ("Art chunk decoded dimensions differ");

        // The first test keeps the unsigned subtraction in the second from wrapping. With a budget
        // of 100 and 60 already counted, a chunk of 40 still fits and one of 41 is refused.
        if ((std::uint64_t) chunk.decodedLength > budget || decodedTotal > budget - (std::uint64_t) chunk.decodedLength)
            refuse ("Art ready set exceeds decoded memory budget");

        decodedTotal += (std::uint64_t) chunk.decodedLength;

        const auto payload = element.getProperty ("payload_sha256", {});
        const auto rgba = element.getProperty ("rgba_sha256", {});
        const auto canonical = element.getProperty ("canonical_pixel_sha256", {});

        // Only the form of the three digests is tested here; nothing is hashed while the index is
        // read.
        if (! isDigestText (payload) || ! isDigestText (rgba) || ! isDigestText (canonical))
            refuse ("Invalid art chunk checksum");

        chunk.payloadSha256 = payload.toString();
        chunk.rgbaSha256 = rgba.toString();
        chunk.canonicalPixelSha256 = canonical.toString();
        runningEnd = chunk.offset + chunk.length;
        chunks.push_back (std::move (chunk));
    }
}

// Several assets may share one chunk, but an asset ID may occur once and each chunk needs at least
// one asset.
void ArtPackage::readAssets (const juce::var& list)
{
    const auto* elements = list.getArray();

    if (elements == nullptr || elements->isEmpty() || elements->size() > largestCount)
        refuse ("Invalid art asset count");

    std::set<std::uint64_t> referenced;

    for (const auto& element : *elements)
    {
        const auto id = element.getProperty ("id", {});

        // Characters are code points, which is what juce::String counts.
        if (! id.isString() || id.toString().isEmpty() || id.toString().length() > largestAssetIdLength)
            refuse ("Invalid art asset ID");

        Asset asset;
        asset.id = id.toString();
        // readChunks refuses an empty list, so the upper bound is at least 0, and the checked
        // number can index chunks directly below.
        asset.chunk = (std::uint64_t) number (element.getProperty ("chunk", {}), 0, (std::int64_t) chunks.size() - 1);

        const auto source = element.getProperty ("source_file_sha256", {});
        const auto canonical = element.getProperty ("canonical_pixel_sha256", {});

        // The canonical digest needs no form test of its own, because it must equal the chunk's
        // digest, which has passed one. The comparison is exact text, so letter case counts.
        if (! isDigestText (source) || ! canonical.isString()
            || canonical.toString() != chunks[(size_t) asset.chunk].canonicalPixelSha256)
            refuse ("Art asset identity differs from its chunk");

        asset.sourceFileSha256 = source.toString();
        asset.canonicalPixelSha256 = canonical.toString();
        referenced.insert (asset.chunk);

        if (! assets.emplace (asset.id, asset).second)
            refuse ("Duplicate art asset ID");
    }

    // The set holds distinct chunk numbers, all below chunks.size(), so equal sizes mean that no
    // chunk was left out. Three chunks with assets on 0, 2 and 2 give 2 against 3 and are refused.
    if (referenced.size() != chunks.size())
        refuse ("Art package contains unreferenced chunks");
}
} // namespace kembrot::ui::runtime
