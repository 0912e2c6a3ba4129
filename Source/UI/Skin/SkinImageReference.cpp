#include "UI/Skin/SkinImageReference.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinManifestValues.h"
#include "UI/Skin/SkinRefusal.h"

#include <cstring>

namespace vornith::skin::native
{
namespace
{
constexpr unsigned char pngSignature[8] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
constexpr size_t smallestPngWithHeader = 33;

juce::Image packedImage (const juce::var& reference, const kembrot::ui::runtime::ArtPackage::Decoded* decoded)
{
    if (decoded == nullptr)
        refuse ("Packed art reference without package");

    const auto asset = decoded->assets.find (reference["assetId"].toString());

    if (asset == decoded->assets.end() || asset->second.chunk >= decoded->images.size())
        refuse ("Missing packed art asset");

    return decoded->images[(size_t) asset->second.chunk];
}

juce::MemoryBlock verifiedPngBytes (const juce::File& folder, const juce::var& reference)
{
    const auto file = existingFileInside (folder, reference["path"].toString(), "Relative image path required",
                                          "Missing image or path outside package");
    const auto size = file.getSize();

    if (size < 1 || size > largestSkinPngBytes)
        refuse ("Invalid image payload size");

    auto bytes = readWholeSkinFile (file, 1, largestSkinPngBytes);

    if (! bytes)
        refuse ("Image read failed");

    const auto expected = reference["sha256"].toString();

    if (expected.length() != 64 || kembrot::ui::runtime::artworkSha256 (*bytes) != expected)
        refuse ("Image SHA256 mismatch");

    return std::move (*bytes);
}

std::uint32_t bigEndianAt (const unsigned char* bytes) noexcept
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8)
         | std::uint32_t (bytes[3]);
}

/** Width and height from the IHDR chunk, before any decoder sees the bytes. */
juce::Point<int> declaredPngSize (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const unsigned char*> (bytes.getData());

    if (bytes.getSize() < smallestPngWithHeader || std::memcmp (data, pngSignature, sizeof (pngSignature)) != 0
        || std::memcmp (data + 12, "IHDR", 4) != 0)
        refuse ("Expected PNG IHDR");

    const auto width = bigEndianAt (data + 16), height = bigEndianAt (data + 20);

    if (width < 1 || height < 1 || width > (std::uint32_t) Package::largestCanvasSide
        || height > (std::uint32_t) Package::largestCanvasSide)
        refuse ("PNG dimensions exceed contract");

    return { (int) width, (int) height };
}

juce::Image filePngImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                          juce::Point<int> expectedSize)
{
    const auto bytes = verifiedPngBytes (folder, reference);
    const auto size = declaredPngSize (bytes);

    if (expectedSize.x > 0 && size != expectedSize)
        refuse ("PNG dimensions differ from declared keyboard bounds");

    const auto cost = (std::uint64_t) size.x * (std::uint64_t) size.y * 4;

    if (counter > Package::decodedBudget || Package::decodedBudget - counter < cost)
        refuse ("Skin decoded memory budget exceeded");

    // Never the framework's decoder: with the system libpng a damaged file
    // would take the host down instead of being refused.
    const auto image = decodePng (bytes.getData(), bytes.getSize());

    if (! image.isValid() || image.getWidth() != size.x || image.getHeight() != size.y)
        refuse ("PNG decode dimensions differ");

    counter += cost;
    return image.convertedToFormat (juce::Image::ARGB);
}
} // namespace

juce::Image readImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                       const kembrot::ui::runtime::ArtPackage::Decoded* decoded, juce::Point<int> expectedSize)
{
    if (hasKey (reference, "assetId"))
        return packedImage (reference, decoded);

    return filePngImage (folder, reference, counter, expectedSize);
}
} // namespace vornith::skin::native
