#pragma once

#include "UI/Skin/ArtPackage.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace vornith::skin::native
{
/** The largest PNG file a skin manifest may reference. */
inline constexpr juce::int64 largestSkinPngBytes = 64 * 1024 * 1024;

/** Reads an image reference of a skin manifest: a packed asset of the
    decoded art package ("assetId"), returned shared as it is and charged
    nothing, or a PNG file inside `folder` ("path" and "sha256").

    A PNG is verified by its digest, its header size is checked against the
    skin limits, against `expectedSize` (when its width is positive) and
    against what `counter` leaves of the package budget before a single pixel
    is decoded; then its decoded size is added to `counter` and the picture
    comes back as a 32-bit ARGB software image. `decodedArt` may be null (no
    art package). Throws std::runtime_error with the sentence the user sees. */
juce::Image readImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                       const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt, juce::Point<int> expectedSize);

/** Buffers a thread reuses from picture to picture when it reads many:
    the file's bytes and the decoded rows, so each picture does not take
    fresh memory for them. */
struct PictureScratch
{
    std::vector<std::uint8_t> fileBytes;
    std::vector<std::uint8_t> rows;
};

/** The same, reading and decoding through `scratch`. */
juce::Image readImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                       const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt, juce::Point<int> expectedSize,
                       PictureScratch& scratch);
} // namespace vornith::skin::native
