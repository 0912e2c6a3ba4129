#include "UI/Preferences/PreferenceFiles.h"

#include "State/Files/LibraryLocations.h"

namespace vornith::ui
{
juce::PropertiesFile::Options PreferenceFiles::options (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    options.folderName = "Trelm Audio/QUARMELO";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // written only when a choice is made
    options.processLock = nullptr;
    return options;
}

juce::File PreferenceFiles::defaultFile (const juce::String& applicationName)
{
    // The framework would pick "~/Trelm Audio/QUARMELO" on this system; the
    // instrument keeps everything of the user's in its own data folder.
    return state::LibraryLocations::productDataFolder().getChildFile (applicationName + ".settings");
}

juce::File PreferenceFiles::fileFromEnvironment (const char* variableName)
{
    return state::LibraryLocations::folderFromEnvironment (variableName);
}

juce::File PreferenceFiles::fileOrDefault (const char* variableName, const juce::String& applicationName)
{
    const auto overridden = fileFromEnvironment (variableName);
    return overridden != juce::File() ? overridden : defaultFile (applicationName);
}
} // namespace vornith::ui
