#include "Text/OutsideJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vornith::text
{
namespace
{
struct NestingCase
{
    const char* text;
    int maximumDepth;
    bool within;
};

void PrintTo (const NestingCase& c, std::ostream* out) { *out << c.text << " within " << c.maximumDepth; }

class JsonNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P (JsonNesting, CountsOnlyBracketsOutsideStrings)
{
    const auto& c = GetParam();
    EXPECT_EQ (jsonReadIsBounded (juce::String::fromUTF8 (c.text), c.maximumDepth), c.within) << c.text;
}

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

TEST (JsonNestingDeep, MalformedUtf8IsRefusedWhateverItsDepth)
{
    // The parser decodes these leniently: a stray continuation byte 0xA2 reads
    // as a double quote, 0xC1 0x9B as "[", and a cut sequence can carry the
    // reader over the terminator. None of them may reach it.
    const std::vector<std::vector<char>> texts {
        { '[', '\xF0', '[', '[', '[' },         // lead byte announcing bytes that are brackets
        { '{', '\xF4' },                        // cut at the end
        { '[', '\xA2', '[', '[', '[' },         // stray continuation byte
        { '[', '\xC1', '\x9B', ']' },           // overlong "["
        { '[', '\xC0', '\xA2', ']' },           // overlong double quote
        { '[', '\xF5', '\x80', '\x80', '\x80', ']' }, // beyond U+10FFFF
    };

    for (const auto& bytes : texts)
    {
        const auto text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
        EXPECT_FALSE (jsonReadIsBounded (text, 100)) << juce::String::toHexString (bytes.data(), (int) bytes.size());
    }

    EXPECT_TRUE (jsonReadIsBounded (juce::String::fromUTF8 ("[\"caf\xC3\xA9 \xF0\x9F\x8E\xB9\"]"), 1));
}

struct HiddenDepthCase
{
    const char* what;
    juce::String text;
};

/** Texts whose brackets a scan that knew only double quotes would take for
    string content, while the framework's parser recurses into them. */
std::vector<HiddenDepthCase> hiddenDepthCases()
{
    const auto deep = juce::String::repeatedString ("[", 1000000) + juce::String::repeatedString ("]", 1000000);
    const auto deepObjects = juce::String::repeatedString ("{\"k\":", 100000) + "1"
                           + juce::String::repeatedString ("}", 100000);
    return {
        { "double quote inside single quotes", "['\"', " + deep + "]" },
        { "escaped single quote in single quotes", "['\\'\"', " + deep + "]" },
        { "escaped double quote in double quotes", "[\"\\\"'\", " + deep + "]" },
        { "single quote inside a key", "{\"'\": " + deep + "}" },
        { "deep objects after a single-quoted value", "['\"', " + deepObjects + "]" },
        { "plain deep arrays", deep },
    };
}

TEST (JsonNestingDeep, TextsHidingTheirDepthAreRefusedBeforeParsing)
{
    for (const auto& c : hiddenDepthCases())
    {
        EXPECT_FALSE (jsonReadIsBounded (c.text)) << c.what;
        EXPECT_TRUE (parseOutsideJson (c.text).isVoid()) << c.what;
    }
}

TEST (JsonNestingDeep, OrdinaryTextsParseAsBefore)
{
    const char* texts[] = {
        "{\"format\": \"QUARMELO LFO\", \"points\": [[0, 0.5], [1, 1]], \"name\": \"[bright] {pad}\"}",
        "['single', \"it's\", {\"a\": [1, 2, {\"b\": []}]}]",
        "{\"escaped\": \"a \\\" quote and a \\\\ backslash\", \"unicode\": \"\\u00e9\"}",
        "[]",
    };

    for (const auto* text : texts)
    {
        const auto parsed = parseOutsideJson (juce::String::fromUTF8 (text));
        ASSERT_FALSE (parsed.isVoid()) << text;
        EXPECT_EQ (juce::JSON::toString (parsed, true), juce::JSON::toString (juce::JSON::parse (text), true)) << text;
    }

    EXPECT_TRUE (parseOutsideJson ("{\"a\": [1,}").isVoid());
    EXPECT_TRUE (parseOutsideJson ("[[[1]]]", 2).isVoid());
    EXPECT_FALSE (parseOutsideJson ("[[[1]]]", 3).isVoid());
}

TEST (JsonNestingDeep, AHostileTextIsRefusedWithoutParsing)
{
    const auto text = juce::String::repeatedString ("[", 40000);
    EXPECT_FALSE (jsonReadIsBounded (text));
}
/** An object of `keys` keys named from `first` on. */
juce::String objectWithKeys (int keys, int first = 0)
{
    juce::StringArray members;

    for (int i = first; i < first + keys; ++i)
        members.add ("\"k" + juce::String (i) + "\": " + juce::String (i));

    return "{" + members.joinIntoString (", ") + "}";
}

/** `objects` objects in an array, of `keysEach` keys; the keys of each
    object are new names unless `sameNames`. */
juce::String objectsWithKeys (int objects, int keysEach, bool sameNames)
{
    juce::StringArray items;

    for (int i = 0; i < objects; ++i)
        items.add (objectWithKeys (keysEach, sameNames ? 0 : i * keysEach));

    return "[" + items.joinIntoString (", ") + "]";
}

TEST (JsonKeys, EachKeyLimitHoldsJustUnderAndRefusesJustOver)
{
    // The default bounds and the artwork inventory's wider ones.
    for (const auto limits : { OutsideJsonLimits {}, artworkInventoryJsonLimits })
    {
        const int objectsForDistinct = limits.distinctKeysPerDocument / limits.keysPerObject;

        const struct
        {
            const char* what;
            juce::String under, over;
        } cases[] {
            { "keys of one object", objectWithKeys (limits.keysPerObject), objectWithKeys (limits.keysPerObject + 1) },
            { "keys of a nested object", "{\"a\": " + objectWithKeys (limits.keysPerObject - 1) + "}",
              "{\"a\": " + objectWithKeys (limits.keysPerObject + 1) + "}" },
            { "distinct keys", objectsWithKeys (objectsForDistinct, limits.keysPerObject, false),
              objectsWithKeys (objectsForDistinct, limits.keysPerObject, false).replace ("[", "[{\"new\": 0}, ") },
        };

        for (const auto& c : cases)
        {
            EXPECT_TRUE (jsonReadIsBounded (c.under, maximumJsonNesting, limits)) << c.what;
            EXPECT_FALSE (parseOutsideJson (c.under, maximumJsonNesting, limits).isVoid()) << c.what;
            EXPECT_FALSE (jsonReadIsBounded (c.over, maximumJsonNesting, limits)) << c.what;
            EXPECT_TRUE (parseOutsideJson (c.over, maximumJsonNesting, limits).isVoid()) << c.what;
        }
    }

    constexpr OutsideJsonLimits limits;
    // Keys repeated across objects are one name each; colons in strings are no keys.
    EXPECT_TRUE (jsonReadIsBounded (objectsWithKeys (64, limits.keysPerObject, true)));
    EXPECT_TRUE (jsonReadIsBounded ("{\"a\": \"" + juce::String::repeatedString (":", 5000) + "\"}"));
    EXPECT_TRUE (jsonReadIsBounded ("[" + juce::String::repeatedString ("\"a:b\", ", 5000) + "0]"));
}

struct NumberLiteralCase
{
    const char* json;
    bool readable;
};

void PrintTo (const NumberLiteralCase& c, std::ostream* out) { *out << c.json; }

class JsonNumberLiteral : public ::testing::TestWithParam<NumberLiteralCase> {};

/** The framework's parser builds an integer in 64 bits and wraps past them:
    18446744073709551617 would read as 1. */
TEST_P (JsonNumberLiteral, AWholePartBeyond64BitsIsRefused)
{
    const auto& c = GetParam();
    const auto text = juce::String ("{\"version\": ") + c.json + "}";
    EXPECT_EQ (jsonReadIsBounded (text), c.readable) << c.json;
    EXPECT_EQ (parseOutsideJson (text).isVoid(), ! c.readable) << c.json;
}

INSTANTIATE_TEST_SUITE_P (Cases, JsonNumberLiteral, ::testing::Values (
    NumberLiteralCase { "9223372036854775807", true },
    NumberLiteralCase { "-9223372036854775807", true },
    NumberLiteralCase { "0000000000000000000000000001", true },
    NumberLiteralCase { "1.00000000000000000000000001", true },
    NumberLiteralCase { "1e+00000000000000000000000001", true },
    NumberLiteralCase { "1.5E-00000000000000000000000001", true },
    NumberLiteralCase { "\"18446744073709551617\"", true },
    NumberLiteralCase { "9223372036854775808", false },
    NumberLiteralCase { "-9223372036854775808", false },
    NumberLiteralCase { "18446744073709551617", false },
    NumberLiteralCase { "[1, 99999999999999999999999]", false },
    NumberLiteralCase { "18446744073709551617.5", false },
    NumberLiteralCase { "18446744073709551617e2", false },
    // After a sign the parser starts from whatever character follows it.
    NumberLiteralCase { "-.5", true },
    NumberLiteralCase { "- \t9223372036854775807", true },
    NumberLiteralCase { "1e-99999999999999999999", true },
    NumberLiteralCase { "-.0000445160228991881", false },
    NumberLiteralCase { "- \t9223372036854775808", false },
    NumberLiteralCase { "[1.0,-0.00044516022899188812]", true }));

TEST (JsonNumberLiteralEnd, ASignThatEndsTheTextIsRefused)
{
    // The parser would take the terminator as the first digit and read on past it.
    for (const char* text : { "-", "[1, -", "[- \n" })
        EXPECT_FALSE (jsonReadIsBounded (text)) << text;

    EXPECT_TRUE (jsonReadIsBounded ("[-1]"));
}

struct WholeNumberCase
{
    const char* json; // one JSON value, as it would stand in a file
    std::optional<int> asInt;
    std::optional<juce::int64> asInt64;
};

void PrintTo (const WholeNumberCase& c, std::ostream* out) { *out << c.json; }

class WholeJsonNumber : public ::testing::TestWithParam<WholeNumberCase> {};

TEST_P (WholeJsonNumber, ReadsOnlyWholeNumbersInRange)
{
    const auto& c = GetParam();
    const auto value = juce::JSON::parse (juce::String ("[") + c.json + "]")[0];
    EXPECT_EQ (wholeJsonInt (value), c.asInt) << c.json;
    EXPECT_EQ (wholeJsonInt64 (value), c.asInt64) << c.json;
}

INSTANTIATE_TEST_SUITE_P (Cases, WholeJsonNumber, ::testing::Values (
    WholeNumberCase { "3", 3, 3 },
    WholeNumberCase { "-128", -128, -128 },
    WholeNumberCase { "2.0", 2, 2 },
    WholeNumberCase { "2147483647", 2147483647, 2147483647 },
    WholeNumberCase { "2147483648", std::nullopt, 2147483648LL },
    WholeNumberCase { "-2147483648", -2147483647 - 1, -2147483648LL },
    WholeNumberCase { "-2147483649", std::nullopt, -2147483649LL },
    WholeNumberCase { "1e300", std::nullopt, std::nullopt },
    WholeNumberCase { "-1e300", std::nullopt, std::nullopt },
    WholeNumberCase { "9.3e18", std::nullopt, std::nullopt },
    WholeNumberCase { "1.5", std::nullopt, std::nullopt },
    WholeNumberCase { "\"1\"", std::nullopt, std::nullopt },
    WholeNumberCase { "true", std::nullopt, std::nullopt },
    WholeNumberCase { "null", std::nullopt, std::nullopt }));
} // namespace
} // namespace vornith::text
