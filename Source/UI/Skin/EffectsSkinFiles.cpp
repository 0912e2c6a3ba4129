/*
 * Turns the raw JSON values of an effects descriptor into checked numbers, paths and rectangles,
 * and the files it names into decoded pictures. A strict number reader serves the range and bounds
 * checks, while a lenient pair converts whatever it is given. Small predicates answer with false,
 * null or nothing; the checks on paths, bounds, slots and pictures refuse with a sentence instead.
 * Both picture loaders read the file once, then go through digest, header size and decoding in
 * that order, so the bytes decoded are the bytes hashed.
 */
#include "UI/Skin/EffectsSkinFiles.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vornith::skin::native::effects
{
namespace
{
// Each byte is widened before its shift, because a plain uint8_t promotes to int and a high first
// byte would shift into the sign. The bytes 00 00 04 00 give 1024. The caller guarantees four
// readable bytes.
std::uint32_t bigEndian32 (const std::uint8_t* bytes) noexcept
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8)
           | std::uint32_t (bytes[3]);
}
} // namespace

std::optional<juce::int64> wholeNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64> (value);

    if (value.isDouble())
    {
        const auto real = static_cast<double> (value);

        // Below 1e15 a double still holds every whole number exactly, so the cast loses nothing:
        // 2.0 gives 2, while 2.5 and 1e15 give nothing.
        if (std::isfinite (real) && std::abs (real) < 1.0e15 && std::floor (real) == real)
            return static_cast<juce::int64> (real);
    }

    // Text and booleans end here too, so "2" or true never counts as a number.
    return std::nullopt;
}

juce::int64 integerOf (const juce::var& value)
{
    if (value.isDouble())
    {
        // 2^62 keeps the cast defined and is far beyond any pixel or origin.
        constexpr double limit = 4611686018427387904.0;
        const auto real = static_cast<double> (value);
        // NaN is caught first because it compares false with both limits and would pass through
        // jlimit into an undefined cast.
        return std::isnan (real) ? 0 : static_cast<juce::int64> (juce::jlimit (-limit, limit, real));
    }

    return static_cast<juce::int64> (value);
}

int intOf (const juce::var& value)
{
    // Clamping happens in 64 bits, before the narrowing: 3000000000 becomes 2147483647 instead of
    // wrapping to a negative number.
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                            integerOf (value));
}

bool hasKey (const juce::var& object, const char* key)
{
    const auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr && dynamic->hasProperty (key);
}

// The pointer is borrowed from `value`, so it must not outlive the array held there.
const juce::Array<juce::var>* arrayOfSize (const juce::var& value, int size)
{
    const auto* list = value.getArray();
    return list != nullptr && list->size() == size ? list : nullptr;
}

bool isWholeIn (const juce::var& value, juce::int64 lowest, juce::int64 highest)
{
    const auto number = wholeNumber (value);
    return number && *number >= lowest && *number <= highest;
}

bool isHexDigest (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::File child (const juce::File& root, const juce::String& path)
{
    if (isMissingOrAbsolutePath (path))
        refuse ("FX package path must be relative");

    const auto file = root.getChildFile (path);

    // This has to follow the resolution: "../x" is relative and passes the first test, yet lands
    // beside `root`. The root itself is not its own child and is refused as well.
    if (! file.isAChildOf (root))
        refuse ("FX package path escapes its root");

    return file;
}

juce::Rectangle<int> shadowBounds (const juce::var& shadow, juce::Point<int> canvas)
{
    return shadowBounds (shadow, canvas, "FX shadow bounds must be integers");
}

juce::Rectangle<int> shadowBounds (const juce::var& shadow, juce::Point<int> canvas, const char* notWholePixels)
{
    // A missing key and a value that is not an array both give null here, so they share one
    // refusal.
    const auto* list = shadow["bounds"].getArray();

    if (list == nullptr || list->size() != 4)
        refuse ("Missing FX shadow bounds");

    std::array<juce::int64, 4> v {};

    // All four values are converted before any range is tested, so bounds that are both fractional
    // and outside the canvas get the `notWholePixels` sentence.
    for (int i = 0; i < 4; ++i)
    {
        const auto number = wholeNumber (list->getReference (i));

        if (! number)
            refuse (notWholePixels);

        v[(size_t) i] = *number;
    }

    const auto [x, y, w, h] = v;

    // Touching the far edge is allowed: on a canvas 1000 wide, x 900 with w 100 passes and w 101
    // is refused.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > canvas.x || y + h > canvas.y)
        refuse ("FX shadow bounds escape canvas");

    return { (int) x, (int) y, (int) w, (int) h };
}

// Five positions that each claim a different one of five slots must fill them all, so no final
// count is needed. For example, 908 is 780 past the first origin, which is slot 3.
void validatePositions (const EffectsPositions& positions)
{
    std::array<bool, 5> taken {};

    for (const auto position : positions)
    {
        const auto offset = position - EffectsSkinPackage::firstSlotOrigin;

        // The sign needs its own test, since -260 also leaves no remainder and would index slot
        // -1.
        if (offset < 0 || offset % EffectsSkinPackage::slotPitch != 0)
            refuse ("FX destination order is invalid");

        const auto slot = offset / EffectsSkinPackage::slotPitch;

        // The range test comes first so that `taken` is never indexed past its end.
        if (slot > 4 || taken[(size_t) slot])
            refuse ("FX destination order is invalid");

        taken[(size_t) slot] = true;
    }
}

std::optional<juce::Point<int>> pngHeaderSize (const juce::MemoryBlock& bytes)
{
    static constexpr std::uint8_t signature[] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

    // 24 bytes cover the 8 of the signature, the first chunk's length and type, and the width and
    // height at offsets 16 and 20.
    if (bytes.getSize() < 24 || std::memcmp (bytes.getData(), signature, sizeof (signature)) != 0)
        return std::nullopt;

    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const auto width = bigEndian32 (data + 16);
    const auto height = bigEndian32 (data + 20);

    // PNG forbids dimensions past 2^31 - 1; such a header matches no picture.
    if (width > 0x7fffffffu || height > 0x7fffffffu)
        return std::nullopt;

    return juce::Point<int> ((int) width, (int) height);
}

juce::Image loadPng (const juce::File& file, const juce::String& sha256, juce::Point<int> size)
{
    if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > EffectsSkinPackage::largestPngBytes)
        refuse ("Missing or oversized FX PNG");

    // The limits are given to the read as well, because the file can change after the test above.
    const auto bytes = readWholeSkinFile (file, 1, EffectsSkinPackage::largestPngBytes);

    if (! bytes)
        refuse ("FX PNG read failed");

    if (! isHexDigest (sha256) || ! kembrot::ui::runtime::artworkSha256 (*bytes).equalsIgnoreCase (sha256))
        refuse ("FX PNG hash mismatch");

    // An unreadable header yields an empty optional, which never equals a present size, so it is
    // refused here too.
    if (pngHeaderSize (*bytes) != std::optional<juce::Point<int>> (size))
        refuse ("FX PNG canvas header differs");

    auto image = decodePng (bytes->getData(), bytes->getSize());

    if (! image.isValid() || image.getWidth() != size.x || image.getHeight() != size.y)
        refuse ("Invalid FX PNG image");

    return image;
}

juce::Image loadReceiverShadow (const juce::File& file, const juce::String& sha256, int width, int height)
{
    // A file that is absent and one the read gives nothing for end in the same refusal below.
    const auto bytes = file.existsAsFile() ? readWholeSkinFile (file, 1, EffectsSkinPackage::largestShadowBytes)
                                           : std::nullopt;

    if (! bytes)
        refuse ("Missing or oversized FX shadow");

    if (kembrot::ui::runtime::artworkSha256 (*bytes) != sha256)
        refuse ("FX shadow hash mismatch");

    if (pngHeaderSize (*bytes) != std::optional<juce::Point<int>> (juce::Point<int> (width, height)))
        refuse ("Invalid FX shadow alpha image");

    auto image = decodePng (bytes->getData(), bytes->getSize());

    // The decoded picture is checked again, as the header comparison says nothing about an alpha
    // channel or whether decoding succeeded.
    if (! image.isValid() || ! image.hasAlphaChannel() || image.getWidth() != width || image.getHeight() != height)
        refuse ("Invalid FX shadow alpha image");

    return image;
}
} // namespace vornith::skin::native::effects
