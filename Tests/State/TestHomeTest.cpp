// Every test process runs as a user with an empty home of its own: the
// places the instrument reads and writes must all lie inside it, whatever
// the person running the tests has installed or set.

#include "State/Files/LibraryLocations.h"
#include "State/UserDefaultState.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace
{
using vornith::state::LibraryLocations;

juce::File accountHome()
{
    const auto* account = ::getpwuid (::getuid());
    return account != nullptr ? juce::File (account->pw_dir) : juce::File();
}

juce::File testHome()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

TEST (TestHome, IsAFreshFolderOfThisProcessAwayFromTheAccountsHome)
{
    const auto home = testHome();
    ASSERT_TRUE (home.isDirectory());
    EXPECT_NE (home, accountHome());
    EXPECT_TRUE (home.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
        << home.getFullPathName();

    // Nothing installed: the main command's factory library, one-shots and
    // default sound are not visible here.
    EXPECT_FALSE (LibraryLocations::factoryLibraryFolder().exists());
    EXPECT_FALSE (LibraryLocations::oneShotLibraryFolder().exists());
    EXPECT_FALSE (vornith::state::UserDefaultState::file().exists());
}

TEST (TestHome, EveryPlaceTheInstrumentUsesLiesInsideIt)
{
    const auto home = testHome();
    const std::pair<const char*, juce::File> places[] = {
        { "user presets", LibraryLocations::userPresetFolder() },
        { "factory presets", LibraryLocations::factoryPresetFolder() },
        { "recovered presets", LibraryLocations::recoveredPresetFolder() },
        { "factory library", LibraryLocations::factoryLibraryFolder() },
        { "one-shots", LibraryLocations::oneShotLibraryFolder() },
        { "default sound", vornith::state::UserDefaultState::file() },
        { "user data", juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory) },
    };
    for (const auto& [name, place] : places)
        EXPECT_TRUE (place.isAChildOf (home)) << name << ": " << place.getFullPathName();

    EXPECT_EQ (LibraryLocations::legacyUserPresetFolder(), juce::File());
}
} // namespace
