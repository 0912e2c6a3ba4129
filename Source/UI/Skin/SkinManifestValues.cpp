/*
 * Turns loosely typed JSON values of a skin manifest into checked numbers, sizes, rectangles and
 * files, or refuses them with a fixed sentence. The readers build on one another: canvas and
 * rectangle go through the bounded array and the integer reader, which itself goes through the
 * number reader. The path helpers work on the resolved location, so a path is judged by where it
 * ends up.
 */
#include "UI/Skin/SkinManifestValues.h"

#include "UI/Skin/SkinRefusal.h"

#include <cmath>

namespace vornith::skin::native
{
void throwIfObsolete (const CancelTest& cancel)
{
    // An empty std::function throws when called, so it is tested first.
    if (cancel && cancel())
        refuse ("Obsolete skin load request");
}

std::uint64_t remainingPackageBudget (std::uint64_t charged) noexcept
{
    // Comparing before subtracting keeps the unsigned result from wrapping to a huge budget.
    return charged >= packageDecodedBudget ? 0 : packageDecodedBudget - charged;
}

double readNumber (const juce::var& value)
{
    // The type is tested first because juce::var would also convert a string or a boolean to a
    // double.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        refuse ("Expected numeric coordinate");

    const auto number = static_cast<double> (value);

    if (! std::isfinite (number))
        refuse ("Nonfinite coordinate");

    return number;
}

int readInteger (const juce::var& value, int minimum, int maximum)
{
    const auto number = readNumber (value);

    // The range test comes before the cast, so the double is known to fit an int; 2.5 fails
    // because its floor is 2.
    if (number != std::floor (number) || number < minimum || number > maximum)
        refuse ("Invalid integer coordinate");

    return static_cast<int> (number);
}

const juce::Array<juce::var>& readBoundedArray (const juce::var& value, int minimum, int maximum)
{
    const auto* entries = value.getArray();

    if (entries == nullptr || entries->size() < minimum || entries->size() > maximum)
        refuse ("Invalid bounded array");

    // The reference points into the caller's value and is valid only as long as that array lives
    // unchanged.
    return *entries;
}

juce::Point<int> readCanvas (const juce::var& value)
{
    const auto& size = readBoundedArray (value, 2, 2);
    const auto width = readInteger (size[0], 1, largestSkinEdge);
    const auto height = readInteger (size[1], 1, largestSkinEdge);
    return { width, height };
}

juce::Rectangle<int> readRectangle (const juce::var& value)
{
    const auto& entries = readBoundedArray (value, 4, 4);
    const auto x = readInteger (entries[0], 0, largestSkinEdge);
    const auto y = readInteger (entries[1], 0, largestSkinEdge);
    const auto width = readInteger (entries[2], 1, largestSkinEdge);
    const auto height = readInteger (entries[3], 1, largestSkinEdge);
    // Each entry is bounded on its own, so the right edge can reach 8192 + 8192 = 16384; fitting a
    // canvas is a separate test, liesInsideCanvas.
    return { x, y, width, height };
}

bool liesInsideCanvas (juce::Rectangle<int> area, juce::Point<int> canvas) noexcept
{
    // Every member is at most 8192, so the sums cannot overflow.
    return area.getX() >= 0 && area.getY() >= 0 && area.getRight() <= canvas.x && area.getBottom() <= canvas.y;
}

bool isMissingOrAbsolutePath (const juce::String& path)
{
    return path.isEmpty() || juce::File::isAbsolutePath (path);
}

juce::File resolveInsideFolder (const juce::File& folder, const juce::String& relativePath)
{
    if (isMissingOrAbsolutePath (relativePath))
        return {};

    const auto resolved = folder.getChildFile (relativePath);
    // The folder is not its own child, so a path that resolves to the folder itself is turned down
    // too.
    return resolved.isAChildOf (folder) ? resolved : juce::File();
}

juce::File existingFileInside (const juce::File& folder, const juce::String& relativePath, const char* notRelative,
                               const char* outsideOrMissing)
{
    if (isMissingOrAbsolutePath (relativePath))
        refuse (notRelative);

    const auto file = resolveInsideFolder (folder, relativePath);

    if (file == juce::File() || ! file.existsAsFile())
        refuse (outsideOrMissing);

    return file;
}

bool hasParentSegment (const juce::String& path)
{
    juce::StringArray segments;
    segments.addTokens (path, "/", {});
    // Whole segments are compared: "a/../b" matches, "a..b" does not.
    return segments.contains ("..");
}
} // namespace vornith::skin::native
