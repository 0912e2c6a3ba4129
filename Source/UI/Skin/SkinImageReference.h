#pragma once

#include "UI/Skin/ArtPackage.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vornith::skin::native
{
/** Largest PNG file an image reference may name. */
inline constexpr juce::int64 largestSkinPngBytes = 64 * 1024 * 1024;

/** Reads the picture an image reference of a skin manifest names: an asset
    of the decoded art package ("assetId", shared as it is and not charged),
    or a PNG file inside `folder` ("path" and "sha256") whose header is
    checked, whose decoded size is charged to `counter` against the 512 MiB
    package budget before it is decoded, and which comes back as a 32-bit
    ARGB software image. `expectedSize` with a positive width is the size a
    file must declare. Throws std::runtime_error with the user's sentence. */
juce::Image readImage (const juce::File& folder, const juce::var& reference, std::uint64_t& counter,
                       const kembrot::ui::runtime::ArtPackage::Decoded* decoded, juce::Point<int> expectedSize);
} // namespace vornith::skin::native
