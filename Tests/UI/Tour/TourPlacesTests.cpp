// Where the first-run check looks by default: the installer's id beside the
// factory library and the marker beside the appearance settings file, both
// moved by the variables that move those.

#include "UI/Tour/TourFirstRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Sets an environment variable for the length of a scope and puts the former state back at its
// end, so that one test's places do not leak into the next.
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const juce::String& value) : name (variableName)
    {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);

        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedVariable()
    {
        // A variable that was unset is removed again instead of being left empty, since the two
        // states differ for getenv.
        if (previous.has_value())
            ::setenv (name, previous->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Kept as a pointer, not copied, so the name must outlive this object; the tests pass
    // literals.
    const char* name;
    std::optional<juce::String> previous;
};
} // namespace

TEST (TourPlaces, TheVariablesMoveTheInstallerIdAndTheMarker)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto library = home.getChildFile ("Factory").getChildFile ("RC3");
    const auto appearance = home.getChildFile ("Settings").getChildFile ("Appearance.settings");
    // Both must be in place before standard() is called, and must live until the test ends.
    const ScopedVariable factory ("QUARMELO_PRESET_FACTORY_FOLDER", library.getFullPathName());
    const ScopedVariable settings ("QUARMELO_APPEARANCE_SETTINGS_FILE", appearance.getFullPathName());

    const auto places = vornith::ui::tour::FirstRunPlaces::standard();

    // The id lies beside the library folder, not in it: Factory/RC3 gives Factory/installation-id.
    EXPECT_EQ (places.installerIdFile, home.getChildFile ("Factory").getChildFile ("installation-id"));
    EXPECT_EQ (places.markerFile, home.getChildFile ("Settings").getChildFile ("tour-installation-id"));
    EXPECT_EQ (places.lockName, "Trelm-QUARMELO-install-tour");
}

TEST (TourPlaces, AFactoryFolderThatIsNotAbsoluteLeavesNoInstallerIdToRead)
{
    const ScopedVariable factory ("QUARMELO_PRESET_FACTORY_FOLDER", "relative/RC3");
    // A relative path yields the empty File instead of being resolved against the working
    // directory.
    EXPECT_EQ (vornith::ui::tour::FirstRunPlaces::standard().installerIdFile, juce::File());
}

TEST (TourPlaces, UnmovedPlacesLieInTheUsersOwnDataFolders)
{
    // The test program's home stands in for the user's.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // No variable is set here, so the expected paths assume that the environment of the test run
    // does not move them either.
    const auto places = vornith::ui::tour::FirstRunPlaces::standard();

    EXPECT_TRUE (places.installerIdFile.isAChildOf (home)) << places.installerIdFile.getFullPathName();
    EXPECT_EQ (places.installerIdFile.getParentDirectory().getFileName(), "QUARMELO Factory");
    EXPECT_TRUE (places.markerFile.isAChildOf (home)) << places.markerFile.getFullPathName();
}
