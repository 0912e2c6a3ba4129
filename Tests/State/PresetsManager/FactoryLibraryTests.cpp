/*
 * Checks the factory library that is built from a text recipe. The tests compare a fresh build
 * with the rig's library, compare that library's digests with those compiled into the program, and
 * parse every built item with the manager's own parser. They also hold the first preset to the
 * host's parameter defaults and feed the builder faulty recipes to see its messages. A recipe
 * change that alters the built bytes therefore needs new digests in the program too.
 */
#include "PresetRig.h"

#include "State/Content/FactoryContentDigests.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using vornith::state::PresetManager;
using quarmelo::test::PresetLibraryRig;

TEST (FactoryLibrary, TheRecipeBuildsTheSameBytesEveryTime)
{
    quarmelo::factory::FactoryLibrary again;
    juce::String error;
    ASSERT_TRUE (quarmelo::factory::FactoryLibrary::build (juce::File (QUARMELO_FACTORY_RECIPE).loadFileAsString(),
                                                           again, error)) << error;
    const auto& first = PresetLibraryRig::factory();
    EXPECT_EQ (again.index, first.index);
    EXPECT_EQ (again.indexDigest, first.indexDigest);
    // The loop indexes both lists together, so their sizes must agree before it runs.
    ASSERT_EQ (again.items.size(), first.items.size());

    for (size_t i = 0; i < again.items.size(); ++i)
        EXPECT_EQ (again.items[i].bytes, first.items[i].bytes);
}

TEST (FactoryLibrary, TheProgramCarriesTheDigestsOfThisLibrary)
{
    const auto& library = PresetLibraryRig::factory();
    // The program's constants must match the library built from the present recipe. If either side
    // changes alone, this test fails.
    EXPECT_EQ (library.indexDigest, vornith::state::builtInFactoryIndexDigest);
    EXPECT_EQ (library.packageDigest, vornith::state::builtInFactoryPackageDigest);
}

TEST (FactoryLibrary, EveryPresetIsAValidDistinctSoundAndEveryCategoryIsCovered)
{
    const auto& library = PresetLibraryRig::factory();
    std::set<juce::String> categories, identities;
    // The complete list of parameter values is the key, so two presets with different names but
    // the same sound collide.
    std::set<std::vector<float>> sounds;

    for (size_t i = 0; i < library.items.size(); ++i)
    {
        // Items and presets run in parallel: item i holds the bytes of preset i, whose name labels
        // a failure.
        const auto text = juce::String::fromUTF8 ((const char*) library.items[i].bytes.getData(),
                                                  (int) library.items[i].bytes.getSize());
        PresetManager::Parsed parsed;
        juce::String error;
        ASSERT_TRUE (PresetManager::parsePresetText (text, parsed, error)) << library.presets[i].content.name << ": "
                                                                           << error;
        categories.insert (parsed.category);
        // Inserting into a set reports false for an entry already there, which is how a repeated
        // category and name is caught.
        EXPECT_TRUE (identities.insert (parsed.category + ":" + parsed.name).second) << parsed.name;
        EXPECT_TRUE (sounds.insert ({ parsed.values.begin(), parsed.values.end() }).second)
            << parsed.name << " repeats another preset's parameters";
    }

    EXPECT_GE (library.presets.size(), 64u);

    // The categories were collected from parsed files, so each one the manager knows needs at
    // least one preset.
    for (const auto& category : PresetManager::categories)
        EXPECT_EQ (categories.count (category), 1u) << category;
}

TEST (FactoryLibrary, InitPolyIsTheDefaultSound)
{
    const auto& library = PresetLibraryRig::factory();
    // The init sound must stay the first preset in the recipe, since it is taken by position and
    // then checked by name.
    const auto& init = library.presets.front();
    ASSERT_EQ (init.content.name, "INIT - POLY");
    const quarmelo::test::ParameterOwner layout;

    // The default a host resets to, not the default column stored states are
    // filled from: the two differ in a few rows. A number beyond the range
    // converts to the range's end, so the range is checked on its own.
    for (int i = 0; i < vornith::state::parameterCount; ++i)
    {
        const auto value = init.content.values[(size_t) i];
        // JUCE gives a parameter's default on the 0 to 1 scale, so the preset's plain value is
        // converted before the two are compared.
        const auto& parameter = layout.parameter (i);
        EXPECT_EQ (parameter.convertTo0to1 (value), parameter.getDefaultValue()) << parameter.paramID;
        EXPECT_TRUE (value >= vornith::state::parameterMinimums[(size_t) i]
                     && value <= vornith::state::parameterMaximums[(size_t) i])
            << parameter.paramID << " = " << value;
    }

    EXPECT_EQ (init.macroNames, vornith::state::defaultMacroNames());
}

TEST (FactoryLibrary, AWrongRecipeStopsWithItsLine)
{
    quarmelo::factory::FactoryLibrary library;
    juce::String error;
    EXPECT_FALSE (quarmelo::factory::FactoryLibrary::build ("preset PAD | X\n  filter.frequency = 5\nend\n", library,
                                                            error));
    EXPECT_TRUE (error.startsWith ("line 2: filter.frequency = 5 lies outside")) << error;
    // An unknown category gets the same message as a malformed preset line.
    EXPECT_FALSE (quarmelo::factory::FactoryLibrary::build ("preset NOPE | X\nend\n", library, error));
    EXPECT_EQ (error, "line 1: preset needs <CATEGORY> | <name>");
    // The route names a macro the builder does not accept, and the build stops at that line
    // instead of skipping it.
    EXPECT_FALSE (quarmelo::factory::FactoryLibrary::build ("preset PAD | X\n  route MACRO 9 > CUTOFF = 4\nend\n",
                                                            library, error));
    EXPECT_TRUE (error.startsWith ("line 2: unknown or surplus route")) << error;
}
} // namespace
