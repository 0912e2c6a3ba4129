#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace quarmelo::looktest
{
/** A path's elements flattened to one list of numbers (kind, then points). */
inline std::vector<float> elementsOf (const juce::Path& path)
{
    std::vector<float> numbers;

    for (juce::Path::Iterator it (path); it.next();)
    {
        numbers.push_back ((float) it.elementType);
        numbers.insert (numbers.end(), { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 });
    }

    return numbers;
}

/** The two paths are made of the same elements at the same points, within
    `tolerance` units. */
inline ::testing::AssertionResult samePath (const juce::Path& actual, const juce::Path& expected, float tolerance = 1.0e-4f)
{
    const auto a = elementsOf (actual);
    const auto b = elementsOf (expected);

    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "element counts differ: " << a.size() / 7 << " vs " << b.size() / 7;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i / 7 << " differs: " << a[i] << " vs " << b[i];

    return ::testing::AssertionSuccess();
}
} // namespace quarmelo::looktest
