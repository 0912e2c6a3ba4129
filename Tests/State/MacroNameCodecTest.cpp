/*
 * Tests how the four macro names are stored as text and read back, and the rule a single name must
 * meet. Decoding is strict and replaces the whole set with the defaults when it refuses, whereas
 * normalising repairs one name and uses a fallback when nothing is left. Tables drive the
 * decoding, validity and normalising checks, and the last of these also runs its results through
 * the validity check.
 */
#include "State/MacroNameCodec.h"

#include <gtest/gtest.h>

namespace vornith::state
{
namespace
{
// Spelled out as literals so that defaultMacroNames() is compared with fixed text and not with
// itself.
const MacroNames defaults { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };

TEST (MacroNames, DefaultsAreNumberedFromOne)
{
    EXPECT_EQ (defaultMacroNames(), defaults);
}

TEST (MacroNames, EncodeDecodeGivesTheSameNames)
{
    // The quotes and the backslash need escaping in the encoded text, and the first two names
    // cover ASCII and multi-byte characters.
    const MacroNames names { "Cutoff", juce::String::fromUTF8 ("Öffnung \xe2\x86\x91"), "A \"q\" \\ b", "x" };
    const auto text = encodeMacroNames (names);
    EXPECT_FALSE (text.containsChar ('\n'));

    MacroNames decoded;
    ASSERT_TRUE (decodeMacroNames (text, decoded));
    EXPECT_EQ (decoded, names);
}

struct DecodeCase
{
    const char* label;
    juce::var value;
    bool accepted;
};

class MacroNamesDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P (MacroNamesDecode, AcceptsOnlyFourValidNamesAndOtherwiseGivesTheDefaults)
{
    const auto& c = GetParam();
    // Filled with a name that is not a default, so a refusal that left the output untouched would
    // fail the comparison below.
    MacroNames names { "old", "old", "old", "old" };
    EXPECT_EQ (decodeMacroNames (c.value, names), c.accepted) << c.label;
    if (! c.accepted)
    {
        EXPECT_EQ (names, defaults) << c.label;
    }
}

juce::var text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

// The tab and delete rows hold JSON escapes, so the control character appears only once the text
// is parsed; the name rule has to be applied to the decoded names. An absent property is accepted,
// unlike a value of the wrong type.
INSTANTIATE_TEST_SUITE_P (Cases, MacroNamesDecode, ::testing::Values (
    DecodeCase { "four names", text ("[\"A\",\"B\",\"C\",\"D\"]"), true },
    DecodeCase { "twelve characters", text ("[\"ABCDEFGHIJKL\",\"B\",\"C\",\"D\"]"), true },
    DecodeCase { "absent property", juce::var(), true },
    DecodeCase { "leading space", text ("[\" A\",\"B\",\"C\",\"D\"]"), false },
    DecodeCase { "trailing space", text ("[\"A \",\"B\",\"C\",\"D\"]"), false },
    DecodeCase { "thirteen characters", text ("[\"ABCDEFGHIJKLM\",\"B\",\"C\",\"D\"]"), false },
    DecodeCase { "empty name", text ("[\"\",\"B\",\"C\",\"D\"]"), false },
    DecodeCase { "tab inside", text ("[\"A\\tB\",\"B\",\"C\",\"D\"]"), false },
    DecodeCase { "delete character", text ("[\"A\\u007f\",\"B\",\"C\",\"D\"]"), false },
    DecodeCase { "three names", text ("[\"A\",\"B\",\"C\"]"), false },
    DecodeCase { "five names", text ("[\"A\",\"B\",\"C\",\"D\",\"E\"]"), false },
    DecodeCase { "a number among them", text ("[\"A\",\"B\",\"C\",4]"), false },
    DecodeCase { "an object", text ("{\"a\":\"b\"}"), false },
    DecodeCase { "not JSON", text ("MACRO 1"), false },
    DecodeCase { "not a string", juce::var (4), false },
    DecodeCase { "nested arrays", text ("[[[[[[[[[[[[[[[[[[[[\"A\"]]]]]]]]]]]]]]]]]]]"), false }));

TEST (MacroNamesDecodeSize, TextOverOneKibibyteOfUtf8IsRefused)
{
    // Four valid names padded with spaces between the elements: valid JSON whose
    // size alone decides.
    const auto padded = [] (int spaces)
    { return "[\"A\"," + juce::String::repeatedString (" ", spaces) + "\"B\",\"C\",\"D\"]"; };
    // The unpadded text is 17 bytes, so 1007 spaces make exactly 1024, which is accepted, and one
    // more space is refused. The cast keeps the subtraction in int, as the lambda expects.
    const auto base = padded (0).getNumBytesAsUTF8();
    MacroNames names;
    EXPECT_TRUE (decodeMacroNames (padded (1024 - (int) base), names));
    EXPECT_FALSE (decodeMacroNames (padded (1025 - (int) base), names));
}

struct ValidCase
{
    const char* name;
    bool valid;
};

class MacroNameValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P (MacroNameValid, FollowsTheNameRule)
{
    EXPECT_EQ (validMacroName (juce::String::fromUTF8 (GetParam().name)), GetParam().valid) << GetParam().name;
}

// The limit counts characters, not bytes: the row of two-byte letters is well over twelve bytes
// and still valid. A space is allowed inside a name but not at either end.
INSTANTIATE_TEST_SUITE_P (Cases, MacroNameValid, ::testing::Values (
    ValidCase { "A", true },
    ValidCase { "ABCDEFGHIJKL", true },
    ValidCase { "\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84", true },
    ValidCase { "IN NER", true },
    ValidCase { "", false },
    ValidCase { "ABCDEFGHIJKLM", false },
    ValidCase { " A", false },
    ValidCase { "A ", false },
    ValidCase { "A\tB", false },
    ValidCase { "A\x7f", false },
    ValidCase { "A\x1f", false }));

struct NormaliseCase
{
    const char* text;
    const char* expected;
};

class MacroNameNormalise : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P (MacroNameNormalise, GivesAValidNameOrTheFallback)
{
    const auto result = normaliseMacroName (juce::String::fromUTF8 (GetParam().text), "MACRO 3");
    EXPECT_EQ (result, juce::String::fromUTF8 (GetParam().expected)) << GetParam().text;
    // Whatever the input, the result has to satisfy the same rule that decoding enforces, or a
    // stored name could be refused on reading.
    EXPECT_TRUE (validMacroName (result));
}

// Control characters go before the ends are trimmed: in the last row, dropping 0x01 leaves two
// leading spaces, which trimming then removes. Its literal is split because the hex escape would
// otherwise take in the C.
INSTANTIATE_TEST_SUITE_P (Cases, MacroNameNormalise, ::testing::Values (
    NormaliseCase { "Cutoff", "Cutoff" },
    NormaliseCase { "  Cutoff  ", "Cutoff" },
    NormaliseCase { "Cut\toff", "Cutoff" },                       // a tab is dropped, not made a space
    NormaliseCase { "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL" },
    NormaliseCase { "ABCDEFGHIJK LMNOP", "ABCDEFGHIJK" },         // twelfth character a space: 11 left
    NormaliseCase { "\x01\x02 \t \x7f ", "MACRO 3" },
    NormaliseCase { "", "MACRO 3" },
    NormaliseCase { " \x01 AB\x02" "C", "ABC" }));
} // namespace
} // namespace vornith::state
