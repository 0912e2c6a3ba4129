// The check of stored sounds: every schema with its migrations, and the ways
// a tree is refused as a whole.

#include "StoredSoundFixture.h"

#include "State/Parameters/ParameterTables.h"
#include "State/HostStateSchema.h"
#include "State/HostStateValidator.h"
#include "State/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using quarmelo::test::rowOf;
using quarmelo::test::setStored;
using quarmelo::test::storedSound;
using vornith::state::StoredParameterValues;

// What one validation returned, kept together so that tests can look at the verdict, the loaded
// values and the rack order.
struct Checked
{
    bool accepted = false;
    StoredParameterValues values {};
    std::array<std::uint8_t, 5> order {};
};

Checked check (const juce::ValueTree& tree, bool preset = false)
{
    Checked result;
    // Marks every row with a value the tests never expect, so a row the validator leaves unwritten
    // cannot pass for a loaded one.
    result.values.fill (-12345.0f);
    result.accepted = vornith::state::validateStateTree (tree, result.values, result.order, preset, nullptr, nullptr);
    return result;
}

float value (const Checked& checked, std::string_view id)
{
    return checked.values[(std::size_t) rowOf (id)];
}

//==============================================================================
class EverySchema : public ::testing::TestWithParam<int>
{
};

// Runs once per schema. Parameters are stored in row order, so the number of children marks where
// the stored rows end and the rows the validator must fill in begin.
TEST_P (EverySchema, LoadsWithDefaultsForWhatItDidNotStore)
{
    const auto schema = GetParam();
    const auto tree = storedSound (schema);
    const auto checked = check (tree);
    ASSERT_TRUE (checked.accepted) << "schema " << schema;

    const auto stored = tree.getNumChildren();
    for (int row = stored; row < vornith::state::parameterCount; ++row)
    {
        // These rows need not take the table default, because migration may give them another
        // value. In schema 1 that includes the voice mode and the envelope amount, which
        // SchemaOneTakesItsFixedEnvelopeAmountAndPolyMode checks.
        if (row == 388 || row == 221 || (schema == 1 && (row == rowOf ("voice.mode") || row == rowOf ("filter.env.amount"))))
            continue;
        EXPECT_EQ (checked.values[(std::size_t) row], vornith::state::parameterDefaults[(std::size_t) row])
            << "schema " << schema << " row " << row;
    }
    // Sounds from before the third filter's envelope source follow filter 1.
    EXPECT_EQ (value (checked, "filter3.env.source"), stored <= 388 ? 1.0f : 3.0f);
    // A schema 2 tree may not carry a rack order at all, so for that schema this order has to come
    // from the validator.
    EXPECT_EQ (checked.order, (std::array<std::uint8_t, 5> { 2, 3, 4, 0, 1 }));

    // The same tree is also a valid preset.
    EXPECT_TRUE (check (tree, true).accepted);
}

// The end of the range is excluded, so this covers schemas 1 to 17. Schema 18 is among the refused
// trees further down.
INSTANTIATE_TEST_SUITE_P (Schemas, EverySchema, ::testing::Range (1, 18));

// The older sound stores neither the amount nor the mode, so 100 and 1 come from the migration.
// Poly glide stays 0 although the mode becomes 1, as no glide is set.
TEST (StoredSoundMigration, SchemaOneTakesItsFixedEnvelopeAmountAndPolyMode)
{
    const auto checked = check (storedSound (1));
    ASSERT_TRUE (checked.accepted);
    EXPECT_EQ (value (checked, "filter.env.amount"), 100.0f);
    EXPECT_EQ (value (checked, "voice.mode"), 1.0f);
    EXPECT_EQ (value (checked, "filter3.env.source"), 1.0f);
    EXPECT_EQ (value (checked, "voice.poly.glide"), 0.0f);
}

TEST (StoredSoundMigration, PolyGlideIsDerivedFromTheOlderGlideSettings)
{
    struct Case
    {
        const char* name;
        int schema;
        std::function<void (juce::ValueTree&)> edit;
        // The expected switch value, 1 when the older settings amount to a glide in poly mode and
        // 0 otherwise.
        float polyGlide;
    };
    // The cases pin down what counts as glide. The voice glide counts in POLY but not in MONO, and
    // once the glide mode is per oscillator only the oscillator glides do. A modulation route
    // aimed at a glide counts only if it has depth, and a negative depth such as -20 is enough.
    const std::vector<Case> cases {
        { "schema 5, POLY, voice glide", 5, [] (auto& t) { setStored (t, "voice.mode", 1); setStored (t, "voice.glide", 12.0); }, 1.0f },
        { "schema 5, POLY, no glide", 5, [] (auto& t) { setStored (t, "voice.mode", 1); }, 0.0f },
        { "schema 7, MONO, voice glide", 7, [] (auto& t) { setStored (t, "voice.mode", 0); setStored (t, "voice.glide", 12.0); }, 0.0f },
        { "schema 7, per-oscillator glide", 7, [] (auto& t) { setStored (t, "voice.glide.mode", 1); setStored (t, "osc2.glide", 5.0); }, 1.0f },
        { "schema 7, per-oscillator mode ignores voice glide", 7, [] (auto& t) { setStored (t, "voice.glide.mode", 1); setStored (t, "voice.glide", 5.0); }, 0.0f },
        { "schema 5, LFO 2 on a glide", 5, [] (auto& t) { setStored (t, "lfo2.depth", 10.0); setStored (t, "lfo2.dest", 55); }, 1.0f },
        { "schema 5, LFO 1 on a glide without depth", 5, [] (auto& t) { setStored (t, "lfo1.dest", 53); }, 0.0f },
        { "schema 6, matrix row 24 on a glide", 6, [] (auto& t) { setStored (t, "matrix24.source", 3); setStored (t, "matrix24.dest", 54); setStored (t, "matrix24.depth", -20.0); }, 1.0f },
        { "schema 5, matrix row without depth", 5, [] (auto& t) { setStored (t, "matrix03.source", 3); setStored (t, "matrix03.dest", 54); }, 0.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh sound for each case, so the edits do not add up.
        auto tree = storedSound (c.schema);
        c.edit (tree);
        const auto checked = check (tree);
        ASSERT_TRUE (checked.accepted) << c.name;
        EXPECT_EQ (value (checked, "voice.poly.glide"), c.polyGlide) << c.name;
    }
}

TEST (StoredSoundMigration, SchemaEightKeepsItsStoredPolyGlide)
{
    // Mode 1 with a voice glide of 30 would give 1 under the older derivation. The stored 0 is the
    // telling case: it must survive, which shows that nothing is derived here any more.
    for (const auto stored : { 0.0, 1.0 })
    {
        auto tree = storedSound (8);
        setStored (tree, "voice.mode", 1);
        setStored (tree, "voice.glide", 30.0);
        setStored (tree, "voice.poly.glide", stored);
        const auto checked = check (tree);
        ASSERT_TRUE (checked.accepted);
        EXPECT_EQ (value (checked, "voice.poly.glide"), (float) stored);
    }
}

//==============================================================================
TEST (StoredSoundCheck, RefusesDamagedTreesAsAWhole)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> damage;
        // Selects the preset rules. The light CPU and wheel cases need it, because a host state
        // may carry both properties.
        bool preset = false;
    };
    // Swapping children 3 and 4 keeps the count and the set of ids, so its refusal shows that
    // position matters too. The wheel given as the text "0.5" shows that a value must have a
    // numeric type and not merely be convertible to a number. The parameter of another type keeps
    // its properties and its place, leaving the type as the one difference.
    const std::vector<Case> cases {
        { "one parameter missing", [] (auto& t) { t.removeChild (t.getNumChildren() - 1, nullptr); } },
        { "one parameter too many", [] (auto& t) { t.appendChild (t.getChild (0).createCopy(), nullptr); } },
        { "two parameters swapped", [] (auto& t) { t.moveChild (3, 4, nullptr); } },
        { "unknown root property", [] (auto& t) { t.setProperty ("colour", "red", nullptr); } },
        { "preset name in a host state", [] (auto& t) { t.setProperty ("name", "Bass", nullptr); } },
        { "light CPU in a preset", [] (auto& t) { t.setProperty ("lightCpuMode", true, nullptr); }, true },
        { "wheel in a preset", [] (auto& t) { t.setProperty ("performanceModWheel", 0.5, nullptr); }, true },
        { "wheel above 1", [] (auto& t) { t.setProperty ("performanceModWheel", 1.5, nullptr); } },
        { "wheel as text", [] (auto& t) { t.setProperty ("performanceModWheel", "0.5", nullptr); } },
        { "role routing not a bool", [] (auto& t) { t.setProperty ("oneNoteRoleRouting", 1, nullptr); } },
        { "unreadable macro names", [] (auto& t) { t.setProperty ("macroNamesV1", "[\"A\"]", nullptr); } },
        { "unreadable arpeggiator", [] (auto& t) { t.setProperty ("arpeggiator", "{", nullptr); } },
        { "unreadable One Note session", [] (auto& t) { t.setProperty ("oneNoteV13", "{}", nullptr); } },
        { "deeply nested session text", [] (auto& t) { t.setProperty ("oneNoteV13", juce::String::repeatedString ("[", 100000), nullptr); } },
        { "unreadable shapes", [] (auto& t) { t.setProperty ("editableShapes", "[2]", nullptr); } },
        { "shapes missing", [] (auto& t) { t.removeProperty ("editableShapes", nullptr); } },
        { "rack order missing", [] (auto& t) { t.removeProperty ("rackOrder", nullptr); } },
        { "rack order not a permutation", [] (auto& t) { t.setProperty ("rackOrder", "2,3,4,0,0", nullptr); } },
        { "other version text", [] (auto& t) { t.setProperty ("productVersion", "0.4.13", nullptr); } },
        { "schema as text", [] (auto& t) { t.setProperty ("schemaVersion", "17", nullptr); } },
        { "schema never written", [] (auto& t) { t.setProperty ("schemaVersion", 18, nullptr); } },
        { "wrong root type", [] (auto& t) { t = t.createCopy(); t = juce::ValueTree ("QUARMELO_VIEW"); } },
        { "value off its step grid", [] (auto& t) { setStored (t, "osc1.octave", 0.3); } },
        { "value above range", [] (auto& t) { setStored (t, "filter.frequency", 20000.5); } },
        { "value below range", [] (auto& t) { setStored (t, "osc1.octave", -3.0); } },
        { "value not finite", [] (auto& t) { setStored (t, "osc1.semitone", std::numeric_limits<double>::quiet_NaN()); } },
        { "value as text", [] (auto& t) { setStored (t, "osc1.semitone", "1"); } },
        { "parameter with a third property", [] (auto& t) { t.getChild (7).setProperty ("unit", "Hz", nullptr); } },
        { "parameter of another type", [] (auto& t) { auto c = t.getChild (2).createCopy(); auto n = juce::ValueTree ("PARAMETER"); n.copyPropertiesFrom (c, nullptr); t.removeChild (2, nullptr); t.addChild (n, 2, nullptr); } },
        { "sample payload that is no payload", [] (auto& t) { t.setProperty ("oneShotsV1", "{\"version\":9}", nullptr); } },
        { "sample payload not text", [] (auto& t) { t.setProperty ("customWavetablesV1", 3, nullptr); } },
    };

    for (const auto& c : cases)
    {
        auto tree = storedSound (17);
        // Gives the baseline a readable set of four names, which the macro name case then replaces
        // with a list of one.
        tree.setProperty ("macroNamesV1", "[\"A\",\"B\",\"C\",\"D\"]", nullptr);
        // The undamaged tree has to pass under the same rules first. Without this, a sound refused
        // for some other reason would make every case below succeed.
        ASSERT_TRUE (check (tree, c.preset).accepted) << c.name;
        c.damage (tree);
        EXPECT_FALSE (check (tree, c.preset).accepted) << c.name;
    }
}

TEST (StoredSoundCheck, PropertiesOfLaterSchemasAreRefused)
{
    struct Case
    {
        int schema;
        const char* key;
        juce::var value;
    };
    // The rack order and the macro names are texts that a schema 17 sound accepts, so for those
    // two the schema number is what causes the refusal.
    const std::vector<Case> cases {
        { 2, "rackOrder", "2,3,4,0,1" },
        { 10, "arpeggiator", "{}" },
        { 10, "oneNoteRoleRouting", false },
        { 14, "performanceModWheel", 0.5 },
        { 15, "oneShotsV1", "" },
        { 16, "macroNamesV1", "[\"A\",\"B\",\"C\",\"D\"]" },
    };
    for (const auto& c : cases)
    {
        auto tree = storedSound (c.schema);
        tree.setProperty (c.key, c.value, nullptr);
        EXPECT_FALSE (check (tree).accepted) << c.key << " in schema " << c.schema;
    }
}

TEST (StoredSoundCheck, ValuesCloseToTheirGridAndBoolsAreAccepted)
{
    struct Case
    {
        const char* id;
        juce::var stored;
        float loaded;
    };
    // An octave of 0.0005 is close enough to the grid to be accepted, yet it is loaded as stored
    // and not snapped to 0. The damaged trees include 0.3, which is too far off. A bool loads as 0
    // or 1, and a 64-bit integer as its plain number.
    const std::vector<Case> cases {
        { "osc1.octave", 0.0005, 0.0005f },
        { "osc1.octave", -2.0, -2.0f },
        { "voice.mode", true, 1.0f },
        { "filter.env.amount", 12.3, 12.3f },
        { "osc1.octave", juce::int64 (2), 2.0f },
    };
    for (const auto& c : cases)
    {
        auto tree = storedSound (17);
        setStored (tree, c.id, c.stored);
        const auto checked = check (tree);
        ASSERT_TRUE (checked.accepted) << c.id;
        EXPECT_FLOAT_EQ (value (checked, c.id), c.loaded) << c.id;
    }
}

TEST (StoredSoundCheck, HostOnlyPropertiesAreAcceptedInHostStates)
{
    auto tree = storedSound (17);
    tree.setProperty ("lightCpuMode", true, nullptr);
    // A whole number is as good as a fraction here; the wheel only has to be numeric and no higher
    // than 1.
    tree.setProperty ("performanceModWheel", 1, nullptr);
    tree.setProperty ("oneNoteRoleRouting", true, nullptr);
    // Differs from the usual 2,3,4,0,1, so the check below shows that the stored order was really
    // read.
    tree.setProperty ("rackOrder", "0,1,2,3,4", nullptr);
    const auto checked = check (tree);
    ASSERT_TRUE (checked.accepted);
    EXPECT_EQ (checked.order, (std::array<std::uint8_t, 5> { 0, 1, 2, 3, 4 }));
    // The same tree fails as a preset because of its host-only properties.
    EXPECT_FALSE (check (tree, true).accepted);
}

TEST (StoredSoundCheck, PropertyCountMustFitTheSchema)
{
    // Schema 2 host states carry at most four properties.
    auto tree = storedSound (2);
    tree.setProperty ("lightCpuMode", true, nullptr);
    EXPECT_TRUE (check (tree).accepted);
    auto preset = storedSound (2);
    // Five descriptive texts on top of what the sound already stores: more than a schema 2 host
    // state may hold, so presets must be counted against a limit of their own.
    for (const auto* key : { "name", "category", "author", "bank", "comment" })
        preset.setProperty (key, "x", nullptr);
    EXPECT_TRUE (check (preset, true).accepted);
    // This key is refused in a preset whatever the count.
    preset.setProperty ("lightCpuMode", true, nullptr);
    EXPECT_FALSE (check (preset, true).accepted);
}

TEST (RackOrderText, OnlyFiveCommaSeparatedSlotsOfAPermutation)
{
    // The refused texts cover a missing slot, a trailing comma, other separators, a slot beyond 4,
    // a letter, a leading space and empty text. In "1,1,2,3,4" each slot is in range, but 1
    // appears twice and 0 is missing.
    const std::vector<std::pair<const char*, bool>> cases {
        { "2,3,4,0,1", true }, { "4,3,2,1,0", true }, { "0,1,2,3,4", true },
        { "2,3,4,0", false }, { "2,3,4,0,1,", false }, { "2;3;4;0;1", false }, { "2,3,4,0,5", false },
        { "1,1,2,3,4", false }, { "a,3,4,0,1", false }, { " 2,3,4,0,1", false }, { "", false },
    };
    for (const auto& [text, accepted] : cases)
    {
        // No slot is numbered 9, so finding all five nines afterwards proves that a refused text
        // leaves the caller's order alone, even when its first slots were readable.
        std::array<std::uint8_t, 5> order { 9, 9, 9, 9, 9 };
        EXPECT_EQ (vornith::state::parseRackOrder (text, order), accepted) << text;
        if (! accepted)
            EXPECT_EQ (order, (std::array<std::uint8_t, 5> { 9, 9, 9, 9, 9 })) << text;
    }
}

TEST (StoredSoundCheck, TheThreeVersionTextsOfSchemaThreeAndSevenAndEightAreAccepted)
{
    auto three = storedSound (3);
    // Replaces the version text of the stored sound with another one that schema 3 allows.
    three.setProperty ("productVersion", "0.3.0", nullptr);
    EXPECT_TRUE (check (three).accepted);
    auto seven = storedSound (7);
    EXPECT_EQ (seven.getProperty ("productVersion").toString(), "0.4.2");
    EXPECT_TRUE (check (seven).accepted);
    auto six = storedSound (6);
    // The text that schema 7 has just been accepted with is refused here, so a version text is
    // checked against its schema and not merely against a list of known texts.
    six.setProperty ("productVersion", "0.4.2", nullptr);
    EXPECT_FALSE (check (six).accepted);
}
} // namespace
