/*
 * Checks that JSON text comes out with sorted keys, so that equal values give equal bytes whatever
 * order their members were set in. Both tests build their input through one helper and compare
 * text, parsed values or bytes.
 */
#include "SortedJson.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::skinart::sortedJsonBytes;
using quarmelo::skinart::sortedJsonText;

juce::var objectWith (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The returned var shares ownership of the object by reference count, so the bare new needs no
    // delete.
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        object->setProperty (key, value);
    return juce::var (object);
}

TEST (SkinArtworkJson, WritesEveryObjectsKeysInByteOrderWhateverOrderTheyWereSetIn)
{
    // Set as zeta, Alpha, beta and nested in an array: the sorting has to reach objects below the
    // top one as well.
    const auto inner = objectWith ({ { "zeta", 1 }, { "Alpha", 2 }, { "beta", 3 } });
    const auto value = objectWith ({ { "views", juce::Array<juce::var> { inner } }, { "id", "silver-console" } });

    const auto text = sortedJsonText (value);
    EXPECT_LT (text.indexOf ("\"id\""), text.indexOf ("\"views\""));
    EXPECT_LT (text.indexOf ("\"Alpha\""), text.indexOf ("\"beta\""));
    EXPECT_LT (text.indexOf ("\"beta\""), text.indexOf ("\"zeta\""));
    const auto parsed = juce::JSON::parse (text);
    EXPECT_EQ (parsed["id"].toString(), "silver-console");
    ASSERT_EQ (parsed["views"].size(), 1);
    EXPECT_EQ ((int) parsed["views"][0]["Alpha"], 2);
    EXPECT_EQ ((int) parsed["views"][0]["zeta"], 1);
}

TEST (SkinArtworkJson, TwoValuesWithTheSameMembersGiveTheSameBytes)
{
    const auto first = objectWith ({ { "schema", "s" }, { "scale", 0.25 }, { "proofOnly", false } });
    const auto second = objectWith ({ { "proofOnly", false }, { "scale", 0.25 }, { "schema", "s" } });

    EXPECT_EQ (sortedJsonBytes (first), sortedJsonBytes (second));
    EXPECT_TRUE (sortedJsonText (first).startsWith ("{"));
    EXPECT_EQ (sortedJsonBytes (first).toString().getLastCharacter(), '\n');
}
} // namespace
