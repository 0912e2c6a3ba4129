#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace vornith::skin::native
{
/** The decoded-memory budget of one main-page package. */
inline constexpr std::uint64_t packageDecodedBudget = std::uint64_t (512) * 1024 * 1024;

/** The largest canvas edge and picture edge a skin may declare. */
inline constexpr int largestSkinEdge = 8192;

/** The caller's test for a superseded load; may be empty (never cancelled). */
using CancelTest = std::function<bool()>;

/** Throws "Obsolete skin load request" when the cancel test says the load
    has been superseded. */
void throwIfObsolete (const CancelTest& cancel);

/** What is left of the package budget after `charged` bytes (0 once spent). */
std::uint64_t remainingPackageBudget (std::uint64_t charged) noexcept;

/** A JSON number of a manifest, integer or floating: anything else is
    refused with "Expected numeric coordinate", a value that is not finite
    with "Nonfinite coordinate". */
double readNumber (const juce::var& value);

/** A number that must be a whole number within the bounds, else "Invalid
    integer coordinate" (2.0 counts as the integer 2). */
int readInteger (const juce::var& value, int minimum, int maximum);

/** The entries of an array of `minimum` to `maximum` entries, else "Invalid
    bounded array". */
const juce::Array<juce::var>& readBoundedArray (const juce::var& value, int minimum, int maximum);

/** [width, height] of a canvas, each an integer 1..8192. */
juce::Point<int> readCanvas (const juce::var& value);

/** [x, y, width, height]: x and y integers 0..8192, width and height
    1..8192. */
juce::Rectangle<int> readRectangle (const juce::var& value);

/** True when the rectangle lies inside a canvas of that size. */
bool liesInsideCanvas (juce::Rectangle<int> area, juce::Point<int> canvas) noexcept;

/** A non-empty relative path of a manifest, resolved against its folder
    (which also resolves "." and ".."); an invalid file when it is empty,
    absolute or lands outside the folder. */
juce::File resolveInsideFolder (const juce::File& folder, const juce::String& relativePath);

/** The existing file a manifest's relative path names inside `folder`:
    `notRelative` is refused for an empty or absolute path, `outsideOrMissing`
    for one that lands elsewhere or names no file. */
juce::File existingFileInside (const juce::File& folder, const juce::String& relativePath, const char* notRelative,
                               const char* outsideOrMissing);

/** True when the text is empty or an absolute path. */
bool isMissingOrAbsolutePath (const juce::String& path);

/** True when a "/"-separated segment of the path is exactly "..". */
bool hasParentSegment (const juce::String& path);
} // namespace vornith::skin::native
