/*
 * Turns the preview picture of each expansion skin into a small image for the settings menu. A
 * preview file is read once within a byte cap, the size its PNG header claims is checked, and then
 * the same bytes are decoded, measured again and shrunk if too tall. A step that fails gives an
 * invalid image, which costs that skin its picture and leaves the others alone. Nothing is kept
 * between calls.
 */
#include "UI/Skin/ExpansionSkinPreviews.h"

#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SkinFileReads.h"

namespace vornith::skin
{
namespace
{
constexpr int largestPreviewSide = 640;
constexpr int menuPreviewHeight = 64;

std::uint32_t bigEndian32 (const juce::uint8* bytes)
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8)
         | std::uint32_t (bytes[3]);
}

juce::Image decodedPreview (const juce::File& file, const PreviewDecoder& decode)
{
    // One bounded read: a file that grew after its size was checked is
    // refused rather than loaded whole.
    const auto read = native::readWholeSkinFile (file, 1, native::ExpansionSkinPackage::maximumPreviewBytes);

    if (! read)
        return {};

    const auto& bytes = *read;

    const auto declared = pngDeclaredSize (bytes);

    // A header may claim zero for either side, so both ends of the range are tested before the
    // decoder runs.
    if (! declared || declared->getWidth() < 1 || declared->getHeight() < 1
        || declared->getWidth() > largestPreviewSide || declared->getHeight() > largestPreviewSide)
        return {};

    auto picture = decode ? decode (bytes.getData(), bytes.getSize()) : decodePng (bytes.getData(), bytes.getSize());

    // Measured again because the decoder can be supplied by the caller and need not return the
    // size the header claimed.
    if (! picture.isValid() || picture.getWidth() > largestPreviewSide || picture.getHeight() > largestPreviewSide)
        return {};

    return picture;
}

juce::Image shrunkForMenu (const juce::Image& picture)
{
    if (picture.getHeight() <= menuPreviewHeight)
        return picture;

    // Keeps the proportions in whole pixels: 640 x 400 gives 640 * 64 / 400 = 102. A sliver of 3 x
    // 640 would come to 0, so the width is held at 1 or more.
    const auto width = juce::jmax (1, picture.getWidth() * menuPreviewHeight / picture.getHeight());
    return picture.rescaled (width, menuPreviewHeight, juce::Graphics::highResamplingQuality);
}
} // namespace

std::optional<juce::Rectangle<int>> pngDeclaredSize (const juce::MemoryBlock& bytes)
{
    static constexpr juce::uint8 signature[] { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    // 24 bytes reach to the end of the height: signature 0-7, chunk length 8-11, chunk type 12-15,
    // width 16-19, height 20-23. The size test must come first, as it keeps the later reads in
    // range.
    if (bytes.getSize() < 24 || std::memcmp (data, signature, sizeof (signature)) != 0
        || std::memcmp (data + 12, "IHDR", 4) != 0)
        return std::nullopt;

    const auto width = bigEndian32 (data + 16);
    const auto height = bigEndian32 (data + 20);

    // The format allows up to 2^31 - 1 either way; anything larger is damage.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;

    return juce::Rectangle<int> (0, 0, (int) width, (int) height);
}

std::map<juce::String, juce::Image> expansionSkinPreviews (const std::vector<native::ExpansionSkinPackage>& packages,
                                                           const PreviewDecoder& decode)
{
    std::map<juce::String, juce::Image> previews;

    for (const auto& package : packages)
    {
        const auto file = package.previewFile();

        // An id enters the map only with a valid picture, so a later package of the same id can
        // still supply one after an earlier preview failed.
        if (file == juce::File() || previews.count (package.id) > 0)
            continue;

        if (const auto picture = decodedPreview (file, decode); picture.isValid())
            previews.emplace (package.id, shrunkForMenu (picture));
    }

    return previews;
}
} // namespace vornith::skin
