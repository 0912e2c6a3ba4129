/*
 * Turns a manifest's optics object into a GlassOptics or refuses it. The table's domain is read
 * first, because its size fixes the expected picture dimensions and its linear maximum limits the
 * samples of the planes. A plane then loads a mask and two float maps whose lengths follow from
 * its bounds. One byte counter runs through these reads, so later planes get only the budget that
 * earlier ones left, and a shared set of ids keeps plane names unique.
 */
#include "UI/Skin/GlassOptics.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinImageReference.h"
#include "UI/Skin/SkinRefusal.h"

#include <cmath>
#include <cstring>
#include <set>

namespace vornith::skin::native
{
namespace
{
struct LutDomain
{
    int size = 0;
    float linearMax = 0.0f;
    float shaperStrength = 0.0f;
};

LutDomain readLutDomain (const juce::var& lut)
{
    LutDomain domain;
    domain.size = readInteger (lut["size"], smallestGlassLutSize, largestGlassLutSize);
    domain.linearMax = (float) readNumber (lut["linearMax"]);
    domain.shaperStrength = (float) readNumber (lut["shaperStrength"]);

    // The ranges are tested as a negated whole because comparisons with NaN are false, so a NaN in
    // either value is refused too.
    if (! (domain.linearMax > 0.0f && domain.linearMax <= largestGlassLinearMax && domain.shaperStrength > 0.0f
           && domain.shaperStrength <= largestGlassShaperStrength))
        refuse ("Invalid glass LUT domain");

    return domain;
}

void requireWithinDomain (const GlassTransfer& plane, float linearMax)
{
    const auto ceiling = linearMax + glassDomainTolerance;

    // Both maps were read with the same count, so one index serves both. With a linearMax of 4, a
    // reflection of 3 and a transmission of 1.5 add up to 4.5 and are refused.
    for (size_t n = 0; n < plane.reflection.size(); ++n)
        if (! (plane.reflection[n] + plane.transmission[n] <= ceiling))
            refuse ("Glass response exceeds calibrated LUT domain");
}

GlassTransfer readPlane (const juce::File& folder, const juce::var& entry, juce::Point<int> canvas,
                         std::set<juce::String>& usedIds, float linearMax, std::uint64_t& counter,
                         const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt)
{
    GlassTransfer plane;
    plane.id = entry["id"].toString();
    plane.bounds = readRectangle (entry["bounds"]);

    if (plane.id.isEmpty() || usedIds.count (plane.id) != 0 || ! liesInsideCanvas (plane.bounds, canvas))
        refuse ("Invalid glass plane identity or bounds");

    usedIds.insert (plane.id);
    plane.mask = readImage (folder, entry["mask"], counter, decodedArt, {});

    // An image's own bounds start at zero, so the plane's position on the canvas is dropped before
    // comparing sizes.
    if (plane.mask.getBounds() != plane.bounds.withZeroOrigin())
        refuse ("Glass mask dimensions differ");

    // Three values per pixel, widened before multiplying so that large bounds do not overflow int.
    // A plane of 200 by 100 gives 60000 values, or 240000 bytes for each map.
    const auto count = (std::uint64_t) plane.bounds.getWidth() * (std::uint64_t) plane.bounds.getHeight() * 3;
    plane.reflection = readLinearRgb (folder, entry["reflection"], count, counter);
    plane.transmission = readLinearRgb (folder, entry["transmission"], count, counter);
    requireWithinDomain (plane, linearMax);
    return plane;
}
} // namespace

std::vector<float> readLinearRgb (const juce::File& folder, const juce::var& reference, std::uint64_t count,
                                  std::uint64_t& counter)
{
    const auto file = existingFileInside (folder, reference["path"].toString(), "Relative linear-map path required",
                                          "Linear map outside package or missing");

    // The cap on count comes first, which keeps count * 4 from wrapping. Both tests precede the
    // read and the vector's allocation.
    if (count > largestLinearMapValues || remainingPackageBudget (counter) < count * 4)
        refuse ("Linear-map memory budget exceeded");

    const auto byteCount = (juce::int64) (count * 4);

    if (file.getSize() != byteCount)
        refuse ("Linear-map byte count differs");

    const auto bytes = readWholeSkinFile (file, byteCount, byteCount);

    if (! bytes)
        refuse ("Linear-map read failed");

    const auto expected = reference["sha256"].toString();

    // The digest covers the very bytes copied below, so the file is not opened a second time
    // between check and use.
    if (expected.length() != 64 || expected != kembrot::ui::runtime::artworkSha256 (*bytes))
        refuse ("Linear-map SHA256 mismatch");

    static_assert (sizeof (float) == 4, "linear maps are 32-bit floats");
    std::vector<float> values ((size_t) count);

    // An empty vector may return a null data pointer, which memcpy must not be given.
    if (count > 0)
        std::memcpy (values.data(), bytes->getData(), (size_t) byteCount);

    for (const auto value : values)
        if (! (value >= 0.0f && std::isfinite (value)))
            refuse ("Invalid scene-linear optical sample");

    // The charge is made only after the samples pass, so a refused map leaves the counter as it
    // was.
    counter += count * 4;
    return values;
}

GlassOptics readGlassOptics (const juce::File& folder, const juce::var& optics, juce::Point<int> canvas,
                             std::uint64_t& counter, const kembrot::ui::runtime::ArtPackage::Decoded* decodedArt,
                             const CancelTest& cancel)
{
    if (optics["schema"].toString() != "quarmelo-linear-glass/v1")
        refuse ("Unsupported glass transfer schema");

    const auto& lut = optics["lut"];
    const auto domain = readLutDomain (lut);

    GlassOptics result;
    result.size = domain.size;
    result.linearMax = domain.linearMax;
    result.shaperStrength = domain.shaperStrength;
    result.lut = readImage (folder, lut, counter, decodedArt, {});

    // The table lies flat, size squared wide and size high: a size of 32 needs a picture of 1024
    // by 32.
    if (result.lut.getWidth() != domain.size * domain.size || result.lut.getHeight() != domain.size)
        refuse ("Glass LUT dimensions differ");

    const auto& planes = readBoundedArray (optics["planes"], 1, largestGlassPlaneCount);
    std::set<juce::String> usedIds;

    for (const auto& entry : planes)
    {
        throwIfObsolete (cancel);
        result.planes.push_back (readPlane (folder, entry, canvas, usedIds, result.linearMax, counter, decodedArt));
    }

    return result;
}
} // namespace vornith::skin::native
