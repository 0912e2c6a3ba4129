/*
 * Reads and writes the editor's default width as one integer in a settings file opened afresh by
 * each call, with the same range check guarding both directions.
 */
#include "UI/Preferences/InterfaceSizePreference.h"

#include "UI/Preferences/PreferenceFiles.h"

namespace vornith::ui
{
namespace
{
constexpr const char* widthKey = "width";
constexpr const char* applicationName = "QuarmeloInterface";
} // namespace

juce::File InterfaceSizePreference::file()
{
    return PreferenceFiles::fileOrDefault ("QUARMELO_INTERFACE_SETTINGS_FILE", applicationName);
}

juce::PropertiesFile::Options InterfaceSizePreference::options()
{
    return PreferenceFiles::options (applicationName);
}

int InterfaceSizePreference::width()
{
    const juce::PropertiesFile settings (file(), options());
    // A missing key gives the default; text that does not start with a number reads as 0, which
    // the range check also turns into 1210.
    const auto stored = settings.getIntValue (widthKey, defaultWidth);
    return inRange (stored) ? stored : defaultWidth;
}

bool InterfaceSizePreference::save (int width)
{
    if (! inRange (width))
        return false;

    juce::PropertiesFile settings (file(), options());
    settings.setValue (widthKey, width);
    return settings.save();
}
} // namespace vornith::ui
