/*
 * Resolves each folder on request, most of them from an environment variable first and the user's
 * application data folder otherwise. Nothing is cached, created or checked for existence, so a
 * returned folder may not be there. Variables are read in two ways: folderFromEnvironment trims
 * the text and lets a relative value fall back to the default, while the factory library and
 * one-shot lookups use the raw text and answer a relative value with an empty File.
 */
#include "State/Files/LibraryLocations.h"

#include <cstdlib>
#include <optional>

namespace vornith::state
{
namespace
{
/** The raw value, or nothing when the variable is not set at all: some
    variables treat "set but empty" differently from "unset". */
std::optional<juce::String> environmentValue (const char* variableName)
{
    if (const auto* value = std::getenv (variableName))
        return juce::String::fromUTF8 (value);

    return std::nullopt;
}

juce::File userDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace

juce::File LibraryLocations::productDataFolder()
{
    return userDataFolder().getChildFile ("Trelm Audio").getChildFile ("QUARMELO");
}

juce::File LibraryLocations::folderFromEnvironment (const char* variableName)
{
    // Unset and empty both end as empty text here, so callers cannot tell them apart. Trimming
    // turns " /data/p " into "/data/p", which then counts as absolute.
    const auto value = environmentValue (variableName).value_or (juce::String()).trim();

    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);

    return {};
}

juce::File LibraryLocations::userPresetFolder()
{
    if (auto folder = folderFromEnvironment ("QUARMELO_PRESET_USER_FOLDER"); folder != juce::File())
        return folder;

    return productDataFolder().getChildFile ("Presets").getChildFile ("User");
}

juce::File LibraryLocations::factoryPresetFolder()
{
    if (auto folder = folderFromEnvironment ("QUARMELO_PRESET_FACTORY_FOLDER"); folder != juce::File())
        return folder;

    return productDataFolder().getChildFile ("Presets").getChildFile ("Factory");
}

juce::File LibraryLocations::legacyUserPresetFolder()
{
    return folderFromEnvironment ("QUARMELO_PRESET_LEGACY_USER_FOLDER");
}

juce::File LibraryLocations::recoveredPresetFolder()
{
    // Follows the factory preset folder when that is moved: with its variable set to
    // /data/Factory, this gives /data/Recovered User Presets.
    return factoryPresetFolder().getSiblingFile ("Recovered User Presets");
}

juce::File LibraryLocations::factoryLibraryFolder()
{
    const auto value = environmentValue ("QUARMELO_PRESET_FACTORY_FOLDER").value_or (juce::String());

    // Even a single space counts as a value here: it is not empty and not absolute, so the result
    // is an empty File and not the default below.
    if (value.isNotEmpty())
        return juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();

    return userDataFolder().getChildFile ("QUARMELO Factory").getChildFile ("RC3");
}

juce::File LibraryLocations::oneShotLibraryFolder()
{
    const auto value = environmentValue ("QUARMELO_ONESHOT_LIBRARY").value_or (juce::String());

    if (value.isNotEmpty())
        return juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();

    return productDataFolder().getChildFile ("OneShots");
}

juce::File LibraryLocations::sharedArtworkStoresFolder()
{
    return productDataFolder().getSiblingFile ("QUARMELO Artwork");
}

juce::File LibraryLocations::contentRootForUser (const juce::File& userFolder)
{
    return userFolder.getSiblingFile ("QUARMELO Content");
}
} // namespace vornith::state
