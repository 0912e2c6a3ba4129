// The loaded preset as a host sees it through the real VST3 bundle: the
// state it saves names the preset and carries its reference sound, and a
// state it is given restores both.

#include "BundleFixture.h"
#include "ParameterTreeProcessor.h"
#include "PresetLibraryEnvironment.h"

namespace
{
using quarmelo::test::BundleTest;
using vornith::state::PresetSessionSelection;

class PresetBundle : public BundleTest
{
};

// Reads the selection out of a saved state rather than from the instance, so it checks what a host
// would store for an untouched instance.
TEST_F (PresetBundle, ANewInstanceStartsOnInitPoly)
{
    const auto selection = quarmelo::test::selectionInState (session().saveState());
    ASSERT_TRUE (selection.valid);
    EXPECT_EQ (selection.name, "INIT - POLY");
    EXPECT_EQ (selection.category, "INIT");
    EXPECT_TRUE (selection.factory);
    EXPECT_EQ (selection.sourceIdentity, "");

    // "INIT - POLY" is the default sound: every parameter where a host's
    // reset to default puts it.
    const quarmelo::tools::ParameterTreeProcessor reset;

    for (int i = 0; i < vornith::state::parameterCount; ++i)
    {
        // The tolerance is absolute near zero and relative for large values: a default of 0 may be
        // off by 0.0001, one of 1000 by about 0.1.
        const auto hostDefault = reset.tree.getRawParameterValue (reset.parameter (i).paramID)->load();
        EXPECT_NEAR (selection.values[(size_t) i], hostDefault, 1.0e-4f * (1.0f + std::abs (hostDefault)))
            << vornith::state::parameterIds[(size_t) i];
    }
}

TEST_F (PresetBundle, EditsLeaveTheLoadedPresetAndItsReferenceSoundInTheState)
{
    auto instance = loadFresh (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    // Taken before the edit, since the reference values can only be shown to stay put against an
    // earlier copy.
    const auto before = quarmelo::test::selectionInState (instance->saveState());
    ASSERT_TRUE (before.valid);

    ASSERT_TRUE (instance->setParameterByName ("Filter Frequency", 0.9f));
    const auto after = quarmelo::test::selectionInState (instance->saveState());
    EXPECT_EQ (after.name, "INIT - POLY");
    EXPECT_EQ (after.values, before.values) << "the reference stays the loaded preset's sound";
}

TEST_F (PresetBundle, TheHostStateCarriesTheSelectionIntoANewInstance)
{
    auto source = loadFresh (48000.0, 512);
    auto target = loadFresh (48000.0, 512);
    ASSERT_TRUE (source != nullptr && target != nullptr);

    // Starting from a decoded selection keeps it valid and fills the fields not changed here, so
    // withSelection writes it instead of removing the property.
    auto selection = quarmelo::test::selectionInState (source->saveState());
    selection.name = "Rubber Saw";
    selection.category = "BASS";
    selection.values[28] = 350.0f;
    selection.macroNames = { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" };
    const auto project = quarmelo::test::withSelection (source->saveState(), selection);

    // Only the saved block connects the two instances: target has never seen the new name,
    // category, value or macro names before this call.
    target->restoreState (project);
    const auto restored = quarmelo::test::selectionInState (target->saveState());
    ASSERT_TRUE (restored.valid);
    EXPECT_EQ (restored.name, "Rubber Saw");
    EXPECT_EQ (restored.category, "BASS");
    EXPECT_EQ (restored.macroNames, selection.macroNames);
    // An exact comparison, so the values must come through encoding, restoring and saving
    // unchanged, including the 350 put at index 28.
    EXPECT_EQ (restored.values, selection.values);

    // A project saved with no preset selected clears it.
    target->restoreState (quarmelo::test::withSelection (source->saveState(), PresetSessionSelection()));
    // target held "Rubber Saw" until now, so an invalid selection here shows that restoring
    // removes an earlier one and does not merely leave a new instance empty.
    EXPECT_FALSE (quarmelo::test::selectionInState (target->saveState()).valid);
}

TEST_F (PresetBundle, AProjectWithADamagedSelectionIsIgnoredWhole)
{
    auto target = loadFresh (48000.0, 512);
    ASSERT_NE (target, nullptr);
    auto selection = quarmelo::test::selectionInState (target->saveState());
    // Only the name is altered; the rest of the selection is what the instance itself saved, so
    // the name alone decides the outcome.
    selection.name = " leading blank";
    const auto before = target->saveState();

    target->restoreState (quarmelo::test::withSelection (before, selection));
    EXPECT_EQ (quarmelo::test::selectionInState (target->saveState()).name, "INIT - POLY");
}
} // namespace
