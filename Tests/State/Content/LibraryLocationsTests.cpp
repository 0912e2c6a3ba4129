/*
 * Pins down where the preset, sample and artwork folders lie, and how four environment variables
 * move them. Each test sets its variables through ScopedEnvironment objects, asks LibraryLocations
 * for the folders, and gets the old environment back when those objects go out of scope. Unset,
 * absolute, relative and empty values are covered in turn, because the folders do not all treat a
 * relative value alike.
 */
#include "State/Files/LibraryLocations.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::LibraryLocations;
using quarmelo::test::ScopedEnvironment;

juce::File dataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

TEST (LibraryLocations, DefaultsLieInTheUsersDataFolder)
{
    // A null value removes the variable, so a setting on the developer's own machine cannot change
    // the expected defaults. The objects need names: a temporary would restore the variable at the
    // end of its own statement.
    const ScopedEnvironment user ("QUARMELO_PRESET_USER_FOLDER", nullptr);
    const ScopedEnvironment factory ("QUARMELO_PRESET_FACTORY_FOLDER", nullptr);
    const ScopedEnvironment legacy ("QUARMELO_PRESET_LEGACY_USER_FOLDER", nullptr);
    const ScopedEnvironment oneShots ("QUARMELO_ONESHOT_LIBRARY", nullptr);
    const auto product = dataFolder().getChildFile ("Trelm Audio/QUARMELO");

    EXPECT_EQ (LibraryLocations::userPresetFolder(), product.getChildFile ("Presets/User"));
    EXPECT_EQ (LibraryLocations::factoryPresetFolder(), product.getChildFile ("Presets/Factory"));
    EXPECT_EQ (LibraryLocations::recoveredPresetFolder(), product.getChildFile ("Presets/Recovered User Presets"));
    // The legacy folder has no default; an empty File stands for none.
    EXPECT_EQ (LibraryLocations::legacyUserPresetFolder(), juce::File());
    EXPECT_EQ (LibraryLocations::factoryLibraryFolder(), dataFolder().getChildFile ("QUARMELO Factory/RC3"));
    EXPECT_EQ (LibraryLocations::oneShotLibraryFolder(), product.getChildFile ("OneShots"));
    // The content root is derived from the user folder passed in and lies beside it:
    // .../Presets/User gives a sibling under .../Presets.
    EXPECT_EQ (LibraryLocations::contentRootForUser (product.getChildFile ("Presets/User")),
               product.getChildFile ("Presets/QUARMELO Content"));
    EXPECT_EQ (LibraryLocations::sharedArtworkStoresFolder(), dataFolder().getChildFile ("Trelm Audio/QUARMELO Artwork"));
}

TEST (LibraryLocations, AbsoluteVariablesMoveEveryFolder)
{
    // The spaces around the value are deliberate: they must be trimmed before the path is judged
    // absolute.
    const ScopedEnvironment user ("QUARMELO_PRESET_USER_FOLDER", " /srv/q/User ");
    const ScopedEnvironment factory ("QUARMELO_PRESET_FACTORY_FOLDER", "/srv/q/Factory");
    const ScopedEnvironment legacy ("QUARMELO_PRESET_LEGACY_USER_FOLDER", "/srv/q/Old");
    const ScopedEnvironment oneShots ("QUARMELO_ONESHOT_LIBRARY", "/srv/q/OneShots");

    EXPECT_EQ (LibraryLocations::userPresetFolder(), juce::File ("/srv/q/User"));
    EXPECT_EQ (LibraryLocations::factoryPresetFolder(), juce::File ("/srv/q/Factory"));
    // No variable of its own is set for the recovered presets; they are expected beside the moved
    // folders, under /srv/q.
    EXPECT_EQ (LibraryLocations::recoveredPresetFolder(), juce::File ("/srv/q/Recovered User Presets"));
    EXPECT_EQ (LibraryLocations::legacyUserPresetFolder(), juce::File ("/srv/q/Old"));
    // One variable drives two answers. Unset, the factory presets and the factory library have
    // different defaults; set to an absolute path, both become that path.
    EXPECT_EQ (LibraryLocations::factoryLibraryFolder(), juce::File ("/srv/q/Factory"));
    EXPECT_EQ (LibraryLocations::oneShotLibraryFolder(), juce::File ("/srv/q/OneShots"));
}

TEST (LibraryLocations, RelativeValuesCountAsUnsetOrDisable)
{
    const ScopedEnvironment user ("QUARMELO_PRESET_USER_FOLDER", "relative/User");
    const ScopedEnvironment factory ("QUARMELO_PRESET_FACTORY_FOLDER", "relative/Factory");
    const ScopedEnvironment legacy ("QUARMELO_PRESET_LEGACY_USER_FOLDER", "relative/Old");
    const ScopedEnvironment oneShots ("QUARMELO_ONESHOT_LIBRARY", "relative/OneShots");
    const auto product = dataFolder().getChildFile ("Trelm Audio/QUARMELO");

    // Preset folders fall back to their defaults...
    EXPECT_EQ (LibraryLocations::userPresetFolder(), product.getChildFile ("Presets/User"));
    // The same relative value is read in two ways: here it is ignored, while the factory library
    // below is switched off by it.
    EXPECT_EQ (LibraryLocations::factoryPresetFolder(), product.getChildFile ("Presets/Factory"));
    EXPECT_EQ (LibraryLocations::legacyUserPresetFolder(), juce::File());
    // ...while a relative factory library or sample folder means there is none.
    EXPECT_EQ (LibraryLocations::factoryLibraryFolder(), juce::File());
    EXPECT_EQ (LibraryLocations::oneShotLibraryFolder(), juce::File());
}

TEST (LibraryLocations, EmptyValuesMeanTheDefaults)
{
    // Only these two variables are tested because an empty value and a relative one part ways
    // here: empty gives the default, relative gives no folder at all.
    const ScopedEnvironment factory ("QUARMELO_PRESET_FACTORY_FOLDER", "");
    const ScopedEnvironment oneShots ("QUARMELO_ONESHOT_LIBRARY", "");

    EXPECT_EQ (LibraryLocations::factoryLibraryFolder(), dataFolder().getChildFile ("QUARMELO Factory/RC3"));
    EXPECT_EQ (LibraryLocations::oneShotLibraryFolder(),
               dataFolder().getChildFile ("Trelm Audio/QUARMELO/OneShots"));
}
} // namespace
