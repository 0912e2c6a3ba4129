/*
 * Tests jsonNestingWithin, which answers whether a text's brackets stay within a given depth.
 * Short texts go through one table-driven comparison, while malformed UTF-8 and a very deep text
 * are built by hand in separate tests.
 */
#include "State/JsonNesting.h"

#include <gtest/gtest.h>

namespace vornith::state
{
namespace
{
struct NestingCase
{
    const char* text;
    int maximumDepth;
    bool within;
};

class JsonNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P (JsonNesting, CountsOnlyBracketsOutsideStrings)
{
    const auto& c = GetParam();
    EXPECT_EQ (jsonNestingWithin (juce::String::fromUTF8 (c.text), c.maximumDepth), c.within) << c.text;
}

// The limit is inclusive: three nested arrays pass at 3 and fail at 2. Closers with no opener
// before them are no error, so "]]]][" passes at 1.
INSTANTIATE_TEST_SUITE_P (Cases, JsonNesting, ::testing::Values (
    NestingCase { "[1, [2, [3]]]", 3, true },
    NestingCase { "[1, [2, [3]]]", 2, false },
    NestingCase { "{\"a\": [{}]}", 3, true },
    NestingCase { "{\"a\": [{}]}", 2, false },
    NestingCase { "[\"[[[[[[\"]", 1, true },
    NestingCase { "[\"\\\"[[[[\"]", 1, true },        // escaped quote does not end the string
    NestingCase { "[\"\\\\\", [[1]]]", 2, false },    // escaped backslash does end it
    NestingCase { "]]]][", 1, true },
    NestingCase { "", 1, true }));

TEST (JsonNestingDeep, AStrayLeadByteHidesNoBracketAndReadsNothingPastTheEnd)
{
    // 0xF0 announces three more bytes; what follows are brackets, not them.
    const char bytes[] = { '[', '\xF0', '[', '[', '[' };
    // The array has no terminator, so its length must be given.
    const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (sizeof (bytes)));
    // One bracket precedes the lead byte and three follow. Were those three skipped as its
    // continuation bytes, the depth would be 1 and this call would return true.
    EXPECT_FALSE (jsonNestingWithin (text, 2));
    EXPECT_TRUE (jsonNestingWithin (text, 4));

    const char cut[] = { '{', '\xF4' };
    EXPECT_TRUE (jsonNestingWithin (juce::String::fromUTF8 (cut, static_cast<int> (sizeof (cut))), 1));
}

TEST (JsonNestingDeep, AHostileTextIsRefusedWithoutParsing)
{
    const auto text = juce::String::repeatedString ("[", 40000);
    EXPECT_FALSE (jsonNestingWithin (text));
}
} // namespace
} // namespace vornith::state
