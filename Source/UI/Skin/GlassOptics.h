#pragma once

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/SkinManifestValues.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace vornith::skin::native
{
/** One measured glass plane: its coverage mask and, per pixel and colour
    channel, the scene-linear light the glass lets through (transmission)
    and adds (reflection). Value (column j, row i, channel k) sits at index
    3 * (i * width + j) + k. */
struct GlassTransfer
{
    juce::String id;
    juce::Rectangle<int> bounds;
    juce::Image mask;
    std::vector<float> reflection;
    std::vector<float> transmission;
};

/** The glass optics of a skin: a calibrated colour table and its glass
    planes. A skin without optics keeps these defaults (no table). */
struct GlassOptics
{
    juce::Image lut;
    int size = 0;
    float linearMax = 0.0f;
    float shaperStrength = 16.0f;
    std::vector<GlassTransfer> planes;
};

inline constexpr int smallestGlassLutSize = 2;
inline constexpr int largestGlassLutSize = 90;
inline constexpr float largestGlassLinearMax = 65536.0f;
inline constexpr float largestGlassShaperStrength = 1024.0f;
inline constexpr int largestGlassPlaneCount = 128;
/** How far reflection plus transmission may pass the calibrated maximum. */
inline constexpr float glassDomainTolerance = 0.00001f;
/** The most values one linear map may hold (512 MiB of floats). */
inline constexpr std::uint64_t largestLinearMapValues = 134217728;

/** Reads the "optics" object of a skin manifest: the colour table picture,
    then every plane with its mask and two linear maps, each charged to the
    package's `counter` before it is read. `decodedArt` (may be null) serves
    packed table and mask pictures. Throws std::runtime_error with the
    sentence the user sees. */
GlassOptics readGlassOptics (const juce::File& folder, const juce::var& optics, juce::Point<int> canvas,
                             std::uint64_t& counter, const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt,
                             const CancelTest& cancel);

/** `count` raw little-endian floats of a linear map file inside `folder`,
    each zero or positive and finite, verified by the reference's digest and
    charged to `counter`. */
std::vector<float> readLinearRgb (const juce::File& folder, const juce::var& reference, std::uint64_t count,
                                  std::uint64_t& counter);
} // namespace vornith::skin::native
