/*
 * Turns an art reference into a juce::Image. A reference with an assetId picks a picture the
 * package has already decoded; any other names a PNG in the folder, which must pass path, size,
 * digest, dimension and budget checks before its pixels are decoded. The scratch buffers can be
 * reused from one picture to the next, and the counter adds up decoded bytes across calls. Failed
 * checks end in refuse, and the code after them relies on it not returning.
 */
#include "UI/Skin/SkinImageReference.h"

#include "Crypto/Sha256.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinManifestValues.h"
#include "UI/Skin/SkinRefusal.h"

#include <cstring>

namespace vornith::skin::native
{
namespace
{
// The 8 signature bytes plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4 CRC.
constexpr size_t smallestPngWithHeader = 33;

juce::Image packedImage (const juce::var& reference, const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt)
{
    if (decodedArt == nullptr)
        refuse ("Packed art reference without package");

    const auto asset = decodedArt->assets.find (reference["assetId"].toString());

    // The chunk is an index into images, so with 3 images a chunk of 3 is refused.
    if (asset == decodedArt->assets.end() || asset->second.chunk >= decodedArt->images.size())
        refuse ("Missing packed art asset");

    return decodedArt->images[(size_t) asset->second.chunk];
}

/** Reads the referenced file into `bytes` and proves it by its digest. */
void readVerifiedPngBytes (const juce::File& folder, const juce::var& reference, std::vector<std::uint8_t>& bytes)
{
    const auto file = existingFileInside (folder, reference["path"].toString(), "Relative image path required",
                                          "Missing image or path outside package");

    const auto size = file.getSize();

    if (size < 1 || size > largestSkinPngBytes)
        refuse ("Invalid image payload size");

    if (! readWholeSkinFileInto (file, 1, largestSkinPngBytes, bytes))
        refuse ("Image read failed");

    const auto expected = reference["sha256"].toString();

    // Hashes the buffer that is decoded later, so a change on disk after the read cannot alter the
    // proven picture.
    if (expected.length() != 64
        || expected != juce::String (vornith::crypto::toHex (vornith::crypto::Sha256::of (bytes.data(), bytes.size()))))
        refuse ("Image SHA256 mismatch");
}

std::uint32_t bigEndian32 (const std::uint8_t* bytes) noexcept
{
    // PNG integers put the high byte first: 00 00 04 00 gives 1024. Each byte is widened before
    // its shift to keep the arithmetic unsigned.
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8)
           | std::uint32_t (bytes[3]);
}

/** Width and height from the IHDR chunk that must open the file. */
juce::Point<std::uint32_t> headerSize (const std::vector<std::uint8_t>& bytes)
{
    static constexpr std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* data = bytes.data();

    // The length test comes first, which keeps the compares and the reads up to byte 23 inside the
    // buffer.
    if (bytes.size() < smallestPngWithHeader || std::memcmp (data, signature, 8) != 0
        || std::memcmp (data + 12, "IHDR", 4) != 0)
        refuse ("Expected PNG IHDR");

    return { bigEndian32 (data + 16), bigEndian32 (data + 20) };
}
} // namespace

juce::Image readImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                       const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt, juce::Point<int> expectedSize)
{
    PictureScratch scratch;
    return readImage (folder, reference, counter, decodedArt, expectedSize, scratch);
}

juce::Image readImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                       const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt, juce::Point<int> expectedSize,
                       PictureScratch& scratch)
{
    // Packed pictures leave here, with expectedSize not compared and the counter not raised.
    if (reference.hasProperty ("assetId"))
        return packedImage (reference, decodedArt);

    auto& bytes = scratch.fileBytes;
    readVerifiedPngBytes (folder, reference, bytes);
    const auto declared = headerSize (bytes);

    // Compared while still unsigned: cast to int first, a width of 0xFFFFFFFF would become -1.
    if (declared.x < 1 || declared.x > (std::uint32_t) largestSkinEdge || declared.y < 1
        || declared.y > (std::uint32_t) largestSkinEdge)
        refuse ("PNG dimensions exceed contract");

    const auto width = (int) declared.x;
    const auto height = (int) declared.y;

    if (expectedSize.x > 0 && (width != expectedSize.x || height != expectedSize.y))
        refuse ("PNG dimensions differ from declared keyboard bounds");

    const auto decodedBytes = (std::uint64_t) width * (std::uint64_t) height * 4;

    // Checked before decoding because the decoder allocates what the header declares; 1024 by 512
    // needs 2,097,152 bytes. The counter rises only after a successful decode.
    if (remainingPackageBudget (counter) < decodedBytes)
        refuse ("Skin decoded memory budget exceeded");

    // The safe decoder: the framework's own one can take the process down on
    // a damaged file.
    const auto decoded = vornith::skin::decodePngAsArgb (bytes.data(), bytes.size(), scratch.rows);

    if (! decoded.isValid() || decoded.getWidth() != width || decoded.getHeight() != height)
        refuse ("PNG decode dimensions differ");

    counter += decodedBytes;
    return decoded;
}
} // namespace vornith::skin::native
