// The strict JSON reader: every refusal reason reached by a document of its
// own, the bounds on both sides, the integer and real rules, and numbers read
// the same under a locale whose decimal separator is a comma.

#include "UI/Skin/StrictJson.h"

#include "Text/OutsideJson.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>

using kembrot::ui::parseStrictJson;

namespace quarmelo::test
{
namespace
{
// The length comes from text.size(), so malformed UTF-8 reaches the reader byte for byte, the
// terminating zero is not counted, and an empty string becomes a block of size 0.
juce::MemoryBlock bytes (const std::string& text)
{
    return { text.data(), text.size() };
}

// Refusals are not handled here. Tests of accepted documents use the returned value, while
// reasonFor wraps this call in refusalOf to get at the message.
juce::var parse (const std::string& text)
{
    return parseStrictJson (bytes (text));
}

/** The reason after "invalid JSON: ", or "" when the document is accepted. */
juce::String reasonFor (const std::string& text)
{
    const auto refusal = refusalOf ([&] { parse (text); });

    // An empty refusal stands for acceptance, which is why the bound tests below compare against
    // "" for documents that must pass.
    if (refusal.isEmpty())
        return {};

    // This has to be EXPECT, because ASSERT macros cannot be used in a function that returns a
    // value. If the prefix were absent, the next line would yield an empty string and look like
    // acceptance, so this check is what records the failure.
    EXPECT_TRUE (refusal.startsWith ("invalid JSON: ")) << refusal;
    return refusal.fromFirstOccurrenceOf ("invalid JSON: ", false, false);
}

// The innermost array is empty, so the nesting depth equals count: a count of 2 gives "[[]]".
std::string nestedArrays (int count)
{
    return std::string (static_cast<size_t> (count), '[') + std::string (static_cast<size_t> (count), ']');
}

// Pass at least 1, since the first zero is written before the loop. Three elements give "[0,0,0]",
// seven characters, which fits the reserved 3 * 2 + 2 = 8.
std::string arrayOfZeros (int elements)
{
    std::string text = "[0";
    text.reserve (static_cast<size_t> (elements) * 2 + 2);

    for (int i = 1; i < elements; ++i)
        text += ",0";

    return text + "]";
}

struct RefusalCase
{
    std::string document;
    const char* reason;
};

TEST (StrictJson, EveryFaultNamesItsReason)
{
    const std::vector<RefusalCase> cases {
        { "", "Document size is out of bounds" },
        { "1 2", "Trailing document bytes" },
        { "{} x", "Trailing document bytes" },
        { " \n\t\r", "Missing value or value-count bound exceeded" },
        { "[1,", "Missing value or value-count bound exceeded" },
        { nestedArrays (129), "Nesting depth bound exceeded" },
        { "@", "Unexpected value token" },
        { "[1,]", "Unexpected value token" },
        { "\xEF\xBB\xBF{}", "Unexpected value token" },
        { "\f1", "Unexpected value token" },
        { "NaN", "Unexpected value token" },
        { "Infinity", "Unexpected value token" },
        { "+1", "Unexpected value token" },
        { ".5", "Unexpected value token" },
        { "tru", "Invalid literal" },
        { "True", "Unexpected value token" },
        { "nul", "Invalid literal" },
        { "fals3", "Invalid literal" },
        { "[1 2]", "Missing array comma" },
        { "[1", "Missing array comma" },
        { "{\"a\":1,\"\\u0061\":2}", "Duplicate JSON key" },
        { "{\"a\" 1}", "Missing object colon" },
        { "{\"a\":1 \"b\":2}", "Missing object comma" },
        { "{\"a\":1", "Missing object comma" },
        { "{1:2}", "String must start with a double quote" },
        { "{\"a\":1,}", "String must start with a double quote" },
        { "\"abc", "Unterminated string" },
        { "\"a\tb\"", "Unescaped control character in string" },
        { "\"\\", "Truncated string escape" },
        { "\"\\x\"", "Unsupported string escape" },
        { "\"\\u12\"", "Truncated Unicode escape" },
        { "\"\\u12G4\"", "Invalid Unicode escape" },
        { "\"\\uDC00\"", "Unpaired low surrogate" },
        { "\"\\uD800x\"", "High surrogate lacks a low surrogate" },
        { "\"\\uD800\\u0041\"", "Invalid low surrogate" },
        { "\"\\u0000\"", "NUL strings cannot be represented exactly" },
        { "\"\xC0\x80\"", "Invalid UTF-8 leading byte" },
        { "\"\x80\"", "Invalid UTF-8 leading byte" },
        { "\"\xF5\x80\x80\x80\"", "Invalid UTF-8 leading byte" },
        { "\"\xE2\x82", "Truncated UTF-8 sequence" },
        { "\"\xC3\x28\"", "Invalid UTF-8 continuation byte" },
        { "\"\xE0\x80\x80\"", "Invalid UTF-8 scalar value" },
        { "\"\xED\xA0\x80\"", "Invalid UTF-8 scalar value" },
        { "\"\xF4\x90\x80\x80\"", "Invalid UTF-8 scalar value" },
        { "-", "Missing integer digits" },
        { "-a", "Missing integer digits" },
        { "01", "Leading zero in number" },
        { "-00", "Leading zero in number" },
        { "1.", "Missing fraction digits" },
        { "1.e5", "Missing fraction digits" },
        { "1e", "Missing exponent digits" },
        { "1e+", "Missing exponent digits" },
        { "9223372036854775808", "Integer is outside the native 64-bit range" },
        { "-9223372036854775809", "Integer is outside the native 64-bit range" },
        { "123456789012345678901234567890", "Integer is outside the native 64-bit range" },
        { "1e400", "Floating number is outside the finite native range" },
        { "-1e400", "Floating number is outside the finite native range" },
        { "1e-400", "Floating number is outside the finite native range" },
    };

    // EXPECT lets the remaining rows run after a mismatch, and the quoted document identifies the
    // row that failed.
    for (const auto& refusal : cases)
        EXPECT_EQ (reasonFor (refusal.document), refusal.reason) << juce::String (refusal.document).quoted();
}

TEST (StrictJson, NestingDepthBound)
{
    EXPECT_EQ (reasonFor (nestedArrays (128)), "");
    EXPECT_EQ (reasonFor (nestedArrays (129)), "Nesting depth bound exceeded");
    // Objects count as levels like arrays: 127 outer arrays, the object and its inner empty array
    // make 129, one over the bound.
    EXPECT_EQ (reasonFor (std::string (127, '[') + "{\"a\":[]}" + std::string (127, ']')), "Nesting depth bound exceeded");
}

TEST (StrictJson, ValueCountBoundCountsTheContainerToo)
{
    // The array is a value itself, so 999999 zeros make exactly 1000000 values and pass, while one
    // more zero is refused.
    const auto accepted = parse (arrayOfZeros (999999));
    ASSERT_TRUE (accepted.isArray());
    EXPECT_EQ (accepted.size(), 999999);
    EXPECT_EQ (reasonFor (arrayOfZeros (1000000)), "Missing value or value-count bound exceeded");
}

TEST (StrictJson, DocumentSizeBound)
{
    constexpr size_t limit = 16 * 1024 * 1024;
    // One digit plus limit - 1 spaces fills the bound exactly. Trailing whitespace counts towards
    // the size, so one more space causes a refusal although the value itself is unchanged.
    std::string document = "1" + std::string (limit - 1, ' ');
    EXPECT_EQ (reasonFor (document), "");
    document += ' ';
    EXPECT_EQ (reasonFor (document), "Document size is out of bounds");
}

TEST (StrictJson, IntegersKeepTheirWidth)
{
    const auto intMax = parse ("2147483647");
    EXPECT_TRUE (intMax.isInt());
    EXPECT_EQ (static_cast<int> (intMax), 2147483647);

    const auto intMin = parse ("-2147483648");
    EXPECT_TRUE (intMin.isInt());

    // One past the 32-bit maximum switches the result to int64 instead of wrapping or turning into
    // a double.
    const auto beyondInt = parse ("2147483648");
    EXPECT_TRUE (beyondInt.isInt64());
    EXPECT_EQ (static_cast<juce::int64> (beyondInt), 2147483648LL);

    // The digits alone, 9223372036854775808, are refused as a positive number in the table above,
    // so the sign has to be taken into account before the range is judged.
    const auto smallest = parse ("-9223372036854775808");
    EXPECT_TRUE (smallest.isInt64());
    EXPECT_EQ (static_cast<juce::int64> (smallest), std::numeric_limits<juce::int64>::min());

    const auto largest = parse ("9223372036854775807");
    EXPECT_EQ (static_cast<juce::int64> (largest), std::numeric_limits<juce::int64>::max());

    // Without a fraction or exponent this stays an integer, so the minus sign is lost and the
    // result is plain 0.
    const auto minusZero = parse ("-0");
    EXPECT_TRUE (minusZero.isInt());
    EXPECT_EQ (static_cast<int> (minusZero), 0);
}

TEST (StrictJson, FractionsAndExponentsGiveDoubles)
{
    // A fraction or an exponent makes the value a double even when it is whole: 10e-1 is exactly 1
    // and still must not come back as an int.
    for (const auto* text : { "1.0", "1e0", "1E+0", "10e-1" })
    {
        const auto value = parse (text);
        EXPECT_TRUE (value.isDouble()) << text;
        EXPECT_EQ (static_cast<double> (value), 1.0) << text;
    }

    EXPECT_EQ (static_cast<double> (parse ("-2.5e-3")), -0.0025);
    // The table refuses 1e-400 because a nonzero value would vanish, whereas zero digits with the
    // same exponent lose nothing.
    EXPECT_EQ (static_cast<double> (parse ("0e-400")), 0.0) << "an exact zero does not underflow";
}

TEST (StrictJson, SubnormalsAreFiniteValues)
{
    // The smallest subnormal and the largest one are held exactly; glibc
    // flags them as a range error, which is not a fault here.
    EXPECT_EQ (static_cast<double> (parse ("5e-324")), std::numeric_limits<double>::denorm_min());
    // The longer spelling rounds to the same smallest subnormal as 5e-324, and the sign is kept.
    EXPECT_EQ (static_cast<double> (parse ("-4.9406564584124654e-324")), -std::numeric_limits<double>::denorm_min());
    EXPECT_EQ (static_cast<double> (parse ("2.2250738585072009e-308")),
               std::nextafter (std::numeric_limits<double>::min(), 0.0));
    EXPECT_EQ (static_cast<double> (parse ("1.7976931348623157e308")), std::numeric_limits<double>::max());
}

TEST (StrictJson, TreeKeepsTypesAndOrder)
{
    const auto tree = parse (" {\"b\":[true,false,null,\"x\"],\"a\":{\"\":1},\"c\":{\"\":2}} \n");
    auto* object = tree.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& members = object->getProperties();
    ASSERT_EQ (members.size(), 3);
    // Members keep document order; sorting by name would put "a" first.
    EXPECT_EQ (members.getName (0).toString(), "b");
    EXPECT_EQ (members.getName (1).toString(), "a");

    const auto list = tree["b"];
    ASSERT_EQ (list.size(), 4);
    EXPECT_TRUE (list[0].isBool() && static_cast<bool> (list[0]));
    EXPECT_TRUE (list[1].isBool() && ! static_cast<bool> (list[1]));
    // JSON null arrives as a void var, yet it still takes its place among the four elements.
    EXPECT_TRUE (list[2].isVoid());
    EXPECT_EQ (list[3].toString(), "x");

    // The empty name is legal and may repeat in another object.
    EXPECT_EQ (static_cast<int> (tree["a"].getDynamicObject()->getProperties().getValueAt (0)), 1);
    EXPECT_EQ (static_cast<int> (tree["c"].getDynamicObject()->getProperties().getValueAt (0)), 2);
}

TEST (StrictJson, StringsDecodeExactly)
{
    EXPECT_EQ (parse ("\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\"").toString(), juce::String ("a\"\\/\b\f\n\r\t"));
    // The surrogate pair joins into one code point: 10000 + (3D << 10) + 200 = 1F600 in hex, which
    // is F0 9F 98 80 in UTF-8.
    EXPECT_EQ (parse ("\"\\u00e9\\u20AC\\uD83D\\uDE00\"").toString(), juce::String::fromUTF8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_EQ (parse ("\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"").toString(), juce::String::fromUTF8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_EQ (parse ("\"a\x7F\"").toString(), juce::String::fromUTF8 ("a\x7F")) << "byte 127 is not a control character here";
    // The escaped tab is accepted; the raw tab byte inside a string is refused in the table above.
    EXPECT_EQ (parse ("\"a\\tb\"").toString(), "a\tb");
}

/** An array of `objects` objects of `keysEach` keys each; every object names
    its keys anew. */
std::string objectsWithKeys (int objects, int keysEach)
{
    std::string text = "[";

    for (int object = 0; object < objects; ++object)
    {
        text += object == 0 ? "{" : ",{";

        // Numbering runs on across objects, so no key repeats in the document: two objects of two
        // keys hold k0, k1 and then k2, k3.
        for (int key = 0; key < keysEach; ++key)
            text += (key == 0 ? "\"k" : ",\"k") + std::to_string (object * keysEach + key) + "\":0";

        text += "}";
    }

    return text + "]";
}

TEST (StrictJson, KeyCountBoundsHoldJustUnderAndRefuseJustOver)
{
    constexpr vornith::text::OutsideJsonLimits limits;
    // Integer division: the third check below lands exactly on the distinct-key limit only while
    // keysPerObject divides it evenly.
    constexpr int objectsForDistinct = limits.distinctKeysPerDocument / limits.keysPerObject;

    EXPECT_EQ (reasonFor (objectsWithKeys (1, limits.keysPerObject)), "");
    EXPECT_EQ (reasonFor (objectsWithKeys (1, limits.keysPerObject + 1)), "Object key-count bound exceeded");
    EXPECT_EQ (reasonFor (objectsWithKeys (objectsForDistinct, limits.keysPerObject)), "");
    // One key per object keeps the per-object bound out of play, so only the distinct total goes
    // over. Each object adds two values, itself and its zero, so raising the limits must leave
    // this document within the value-count bound as well.
    EXPECT_EQ (reasonFor (objectsWithKeys (objectsForDistinct * limits.keysPerObject + 1, 1)),
               "Distinct key-count bound exceeded");
}

TEST (StrictJson, SameNameInTwoObjectsIsNoDuplicate)
{
    EXPECT_EQ (reasonFor ("[{\"a\":1},{\"a\":2}]"), "");
    // The inner "a" appears while the outer object is still open, so names have to be tracked
    // separately for each nesting level.
    EXPECT_EQ (reasonFor ("{\"a\":{\"a\":1}}"), "");
    EXPECT_EQ (reasonFor ("{\"a\":1,\"a\":2}"), "Duplicate JSON key");
}

/** Makes a German locale (comma as decimal separator) in a folder of the
    test's own when the system can compile one; empty when it cannot. */
std::string commaLocaleIn (const juce::File& folder)
{
    juce::ChildProcess localedef;
    const auto target = folder.getChildFile ("de_DE.UTF-8").getFullPathName();

    if (! localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", target }))
        return {};

    localedef.waitForProcessToFinish (60000);
    // The compiled directory decides the outcome, which covers a run that failed or timed out
    // without leaving one. The bare name is returned because setlocale looks it up under LOCPATH.
    return folder.getChildFile ("de_DE.UTF-8").isDirectory() ? "de_DE.UTF-8" : "";
}

TEST (StrictJson, NumbersReadTheSameUnderACommaLocale)
{
    ScratchFolder scratch;
    // LOCPATH must point at the folder before setlocale is called. Being declared after scratch,
    // this object is destroyed first, while the folder object still exists.
    const ScopedEnvironment localePath ("LOCPATH", scratch.folder().getFullPathName().toRawUTF8());
    const auto name = commaLocaleIn (scratch.folder());

    if (name.empty())
        GTEST_SKIP() << "no comma-decimal locale can be made on this system";

    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, name.c_str()), nullptr);
    // Proves that the comma is really in force; otherwise the checks below could pass without
    // testing anything.
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");

    EXPECT_EQ (static_cast<double> (parse ("1.5")), 1.5);
    EXPECT_EQ (static_cast<double> (parse ("-2.25e1")), -22.5);
    EXPECT_EQ (static_cast<double> (parse ("5e-324")), std::numeric_limits<double>::denorm_min());
    // A locale-aware conversion would take this as 1.5. Here the value ends after 1 and ",5" is
    // left over.
    EXPECT_EQ (reasonFor ("1,5"), "Trailing document bytes");

    // The locale belongs to the whole process, so it is put back for later tests. The EXPECT
    // checks above do not return on failure and still reach this line.
    std::setlocale (LC_ALL, previous.c_str());
}
} // namespace
} // namespace quarmelo::test
