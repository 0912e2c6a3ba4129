#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Where the instrument keeps and finds its presets and content on this
    system. Every place can be moved with a QUARMELO_* environment variable
    holding an absolute path; the variables are read on every call, so a
    change takes effect at the next use.

    Without the variables everything lies in the user's own data folder
    (juce::File::userApplicationDataDirectory, $XDG_CONFIG_HOME or ~/.config),
    under "Trelm Audio": the installer runs as the user and writes nothing
    system-wide, so every folder the instrument writes to is the user's. */
class LibraryLocations
{
public:
    /** The user's data folder for the instrument: ".../Trelm Audio/QUARMELO". */
    static juce::File productDataFolder();

    /** The value of an environment variable, trimmed, as a folder when it is
        an absolute path; otherwise none (a relative value counts as unset). */
    static juce::File folderFromEnvironment (const char* variableName);

    /** QUARMELO_PRESET_USER_FOLDER, else ".../Presets/User". */
    static juce::File userPresetFolder();

    /** QUARMELO_PRESET_FACTORY_FOLDER, else ".../Presets/Factory". */
    static juce::File factoryPresetFolder();

    /** QUARMELO_PRESET_LEGACY_USER_FOLDER, else none: no earlier release of
        the instrument kept presets anywhere else on this system. */
    static juce::File legacyUserPresetFolder();

    /** "Recovered User Presets" beside the factory preset folder. */
    static juce::File recoveredPresetFolder();

    /** The installed factory content library: QUARMELO_PRESET_FACTORY_FOLDER
        taken as written (not trimmed) when not empty, and then only when it
        is absolute; unset or empty, the user's "QUARMELO Factory/RC3". */
    static juce::File factoryLibraryFolder();

    /** QUARMELO_ONESHOT_LIBRARY when absolute; a relative value means no
        factory samples; unset or empty, ".../OneShots". */
    static juce::File oneShotLibraryFolder();

    /** The folder of the shared skin artwork stores the installer fills, one
        store per sub-folder named by the digest of its inventory: "QUARMELO
        Artwork" in the user's "Trelm Audio" folder, beside the product's own
        data folder. */
    static juce::File sharedArtworkStoresFolder();

    /** "QUARMELO Content" beside the user preset folder. */
    static juce::File contentRootForUser (const juce::File& userFolder);
};
} // namespace vornith::state
