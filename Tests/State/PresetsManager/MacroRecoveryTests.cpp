/*
 * Exercises the lookup that gives macro names back to presets that still carry default ones.
 * Hand-made caption tables drive the rules case by case, then the built-in tables are compared
 * with the factory library. The last test builds a table row from a preset text's own SHA-256,
 * recovers its names and carries them through writing and parsing again. The tables reach
 * recoverMacroNames as an argument, which is what lets one function run on fixtures and on rows
 * made during a test.
 */
#include "PresetRig.h"

#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetMacroRecovery.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state;

// Two caption sets and rows keyed by made-up identities, in identity order.
constexpr std::array<std::array<const char*, 4>, 2> fixtureCaptions {{
    { "CUTOFF", "DELAY MIX", "REVERB MIX", "GLIDE" },
    { "CUTOFF", "DELAY MIX", "SAT DRIVE", "AMP ATTACK" },
}};

// The number after an identity is an index into fixtureCaptions: the "5" row points at set 1, so
// its third and fourth names are SAT DRIVE and AMP ATTACK.
constexpr std::array<ReleaseMacroIdentity, 3> fixtureRelease {{
    { "1111111111111111111111111111111111111111111111111111111111111111", 0 },
    { "5555555555555555555555555555555555555555555555555555555555555555", 1 },
    { "9999999999999999999999999999999999999999999999999999999999999999", 0 },
}};

// Both rows share one identity on purpose: if the lookup took the second, the first recovered name
// would be LATER instead of SAT DRIVE.
constexpr std::array<FactoryMacroNames, 2> fixtureFactory {{
    { "7777777777777777777777777777777777777777777777777777777777777777", { "SAT DRIVE", "OSC DRIFT", "MOD MIX", "GLIDE" } },
    { "7777777777777777777777777777777777777777777777777777777777777777", { "LATER", "ROW", "NEVER", "WINS" } },
}};

const MacroCaptionTables fixture { fixtureCaptions, fixtureRelease, fixtureFactory };

TEST (MacroNameRecovery, FillsOnlyDefaultNamesFromTheTables)
{
    struct Case
    {
        const char* label;
        juce::String identity;
        bool storedNames;
        MacroNames before;
        MacroNames after;
        bool recovered;
    };

    const auto defaults = defaultMacroNames();
    // In the renamed case MINE is not the default for its slot and stays, while slots 2 to 4 take
    // DELAY MIX, REVERB MIX and GLIDE from set 0.
    const Case cases[] = {
        { "release row, all defaults", juce::String::repeatedString ("5", 64), true, defaults,
          { "CUTOFF", "DELAY MIX", "SAT DRIVE", "AMP ATTACK" }, true },
        { "release row keeps a renamed macro", juce::String::repeatedString ("1", 64), true,
          { "MINE", "MACRO 2", "MACRO 3", "MACRO 4" }, { "MINE", "DELAY MIX", "REVERB MIX", "GLIDE" }, true },
        { "last release row is found", juce::String::repeatedString ("9", 64), false, defaults,
          { "CUTOFF", "DELAY MIX", "REVERB MIX", "GLIDE" }, true },
        { "no default left: nothing to do", juce::String::repeatedString ("5", 64), true,
          { "A", "B", "C", "D" }, { "A", "B", "C", "D" }, false },
        { "factory row, file without names: first row wins", juce::String::repeatedString ("7", 64), false,
          defaults, { "SAT DRIVE", "OSC DRIFT", "MOD MIX", "GLIDE" }, true },
        { "factory row ignored when the file stores names", juce::String::repeatedString ("7", 64), true,
          defaults, defaults, false },
        { "unknown identity", juce::String::repeatedString ("3", 64), false, defaults, defaults, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The names are edited in place, so the call works on a copy; where nothing is recovered
        // the copy must come back unchanged.
        auto names = c.before;
        EXPECT_EQ (recoverMacroNames (c.identity, c.storedNames, names, fixture), c.recovered);
        EXPECT_EQ (names, c.after);
    }
}

TEST (MacroNameRecovery, TheBuiltInTablesNameTheFactoryPresets)
{
    const auto& library = quarmelo::test::PresetLibraryRig::factory();
    ASSERT_FALSE (library.presets.empty());

    // The library's items and presets run in parallel, so one index gives both the hash to look up
    // and the names expected for it.
    for (size_t i = 0; i < library.presets.size(); ++i)
    {
        std::array<juce::String, 4> names;
        ASSERT_TRUE (factoryMacroNamesForHash (library.items[i].sha256, names)) << library.presets[i].content.name;
        EXPECT_EQ (names, library.presets[i].macroNames);
    }
}

TEST (MacroNameRecovery, APresetWithoutStoredNamesReadsWithRecoveredCaptionsAndKeepsThemWhenRewritten)
{
    // A preset text missing "macroNamesV1" whose identity is in the factory table.
    auto element = juce::XmlDocument::parse (quarmelo::test::PresetLibraryRig::presetText ("Old Factory", "PAD"));
    // The attribute has to go before the text is made and hashed, because the identity covers the
    // final text and a later edit would give another key.
    element->removeAttribute ("macroNamesV1");
    const auto text = vornith::state::presetText (*element);
    const auto identity = vornith::state::sha256HexOfText (text);

    PresetManager::Parsed parsed;
    juce::String error;
    ASSERT_TRUE (PresetManager::parsePresetText (text, parsed, error)) << error;
    EXPECT_FALSE (parsed.macroNamesRecovered) << "unknown to the built-in tables";

    // The row keeps just a pointer to these characters, so the string must outlive rows and
    // tables.
    const std::string key = identity.toStdString();
    const std::array<FactoryMacroNames, 1> rows {{ { key.c_str(), { "ONE", "TWO", "THREE", "FOUR" } } }};
    // With no captions and no release rows, the names can come from the factory row alone. That
    // row counts because the call below passes false for stored names.
    const MacroCaptionTables tables { {}, {}, rows };
    MacroNames names = defaultMacroNames();
    ASSERT_TRUE (recoverMacroNames (identity, false, names, tables));
    parsed.macroNames = names;
    parsed.macroNamesRecovered = true;

    // Parsing the original text again gives a tree without macroNamesV1, so the names found on
    // rereading must come from the write.
    auto root = juce::XmlDocument::parse (text);
    PresetManager::writeRecoveredMacroNames (*root, parsed);
    PresetManager::Parsed reread;
    ASSERT_TRUE (PresetManager::parsePresetText (root->toString(), reread, error)) << error;
    EXPECT_EQ (reread.macroNames, names);
}
} // namespace
