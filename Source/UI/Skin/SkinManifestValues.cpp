#include "UI/Skin/SkinManifestValues.h"

#include "UI/Skin/SkinRefusal.h"

#include <cmath>

namespace vornith::skin::native
{
namespace
{
constexpr int largestCoordinate = 8192;
} // namespace

bool hasKey (const juce::var& object, const juce::Identifier& key)
{
    const auto* properties = object.getDynamicObject();
    return properties != nullptr && properties->hasProperty (key);
}

const juce::Array<juce::var>& boundedArray (const juce::var& value, int fewest, int most)
{
    const auto* entries = value.getArray();

    if (entries == nullptr || entries->size() < fewest || entries->size() > most)
        refuse ("Invalid bounded array");

    return *entries;
}

double readNumber (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        refuse ("Expected numeric coordinate");

    const auto number = static_cast<double> (value);

    if (! std::isfinite (number))
        refuse ("Nonfinite coordinate");

    return number;
}

int readInteger (const juce::var& value, int lowest, int highest)
{
    const auto number = readNumber (value);

    if (number != std::floor (number) || number < lowest || number > highest)
        refuse ("Invalid integer coordinate");

    return static_cast<int> (number);
}

juce::Rectangle<int> readRectangle (const juce::var& value)
{
    const auto& entries = boundedArray (value, 4, 4);
    const auto x = readInteger (entries[0], 0, largestCoordinate);
    const auto y = readInteger (entries[1], 0, largestCoordinate);
    const auto width = readInteger (entries[2], 1, largestCoordinate);
    const auto height = readInteger (entries[3], 1, largestCoordinate);
    return { x, y, width, height };
}

juce::Point<int> readCanvas (const juce::var& value)
{
    const auto& entries = boundedArray (value, 2, 2);
    const auto width = readInteger (entries[0], 1, largestCoordinate);
    const auto height = readInteger (entries[1], 1, largestCoordinate);
    return { width, height };
}

bool withinCanvas (juce::Rectangle<int> area, juce::Point<int> canvas) noexcept
{
    return area.getRight() <= canvas.x && area.getBottom() <= canvas.y;
}

bool isRelativePath (const juce::String& path)
{
    return path.isNotEmpty() && ! juce::File::isAbsolutePath (path);
}

juce::File existingFileInside (const juce::File& folder, const juce::String& path, const char* notRelative,
                               const char* outsideOrMissing)
{
    if (! isRelativePath (path))
        refuse (notRelative);

    const auto file = folder.getChildFile (path);

    if (! file.isAChildOf (folder) || ! file.existsAsFile())
        refuse (outsideOrMissing);

    return file;
}
} // namespace vornith::skin::native
