#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native
{
/** Readers of the values skin manifests are made of, each refusing with the
    sentence the user sees. The manifests are parsed by the framework's
    lenient JSON parser, so every kind is checked here. */

/** Whether an object has the key at all (a key holding null counts). */
bool hasKey (const juce::var& object, const juce::Identifier& key);

/** The array's entries when it holds `fewest` to `most` of them; refuses
    "Invalid bounded array" otherwise (a missing array too). */
const juce::Array<juce::var>& boundedArray (const juce::var& value, int fewest, int most);

/** A JSON number: "Expected numeric coordinate" for any other kind,
    "Nonfinite coordinate" for infinity or NaN. */
double readNumber (const juce::var& value);

/** A number equal to its floor within lowest..highest, written as an
    integer or in floating form; "Invalid integer coordinate" otherwise. */
int readInteger (const juce::var& value, int lowest, int highest);

/** [x, y, width, height]: x and y in 0..8192, width and height in 1..8192. */
juce::Rectangle<int> readRectangle (const juce::var& value);

/** [width, height], each an integer in 1..8192. */
juce::Point<int> readCanvas (const juce::var& value);

/** Whether the rectangle lies within a canvas of that size. */
bool withinCanvas (juce::Rectangle<int> area, juce::Point<int> canvas) noexcept;

/** A relative path that names nothing outside the manifest folder by itself
    ("" is not one). */
bool isRelativePath (const juce::String& path);

/** The existing file a relative path names below `folder` ("." and ".."
    resolved first); refuses `notRelative` for an empty or absolute path and
    `outsideOrMissing` for a file that is elsewhere or not there. */
juce::File existingFileInside (const juce::File& folder, const juce::String& path, const char* notRelative,
                               const char* outsideOrMissing);
} // namespace vornith::skin::native
