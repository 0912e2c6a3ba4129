/*
 * Keeps starred presets and the browser's sort choice in two separate JUCE properties files and
 * decides where each lives, letting environment variables move them. A star change re-reads the
 * file and writes it under a lock shared between processes. The sort functions take no lock, so
 * the last writer wins there. Stepping to a neighbouring preset opens the favourites only for that
 * step.
 */
#include "UI/Presets/PresetBrowserSettings.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Preferences/PreferenceFiles.h"
#include "UI/Presets/PresetBrowserRows.h"

namespace vornith::ui
{
namespace
{
constexpr auto favouritesName = "QuarmeloPresetFavorites";
constexpr auto sortName = "QuarmeloPresetBrowser";
constexpr auto favouritesVariable = "QUARMELO_FAVORITES_SETTINGS_FILE";
constexpr auto sortVariable = "QUARMELO_BROWSER_SETTINGS_FILE";
constexpr auto columnKey = "browser.sortColumn";
constexpr auto ascendingKey = "browser.sortAscending";

// Relies on the column constants running without gaps from 0 (name) to 4 (favourite); the -1 read
// for a missing key fails the test.
bool isSortColumn (int column) { return column >= presetSortColumns::name && column <= presetSortColumns::favourite; }
} // namespace

juce::File PresetFavourites::settingsFile()
{
    return PreferenceFiles::fileOrDefault (favouritesVariable, favouritesName);
}

juce::PropertiesFile::Options PresetFavourites::settingsOptions()
{
    return PreferenceFiles::options (favouritesName);
}

bool PresetFavourites::loadAdjacent (state::PresetManager& manager, const PresetBrowserState& browserState,
                                     bool forward, const juce::File& favouritesFile)
{
    const auto file = favouritesFile == juce::File() ? settingsFile() : favouritesFile;
    const juce::PropertiesFile favourites (file, settingsOptions());
    return loadAdjacentBrowserPreset (manager, favourites, browserState, forward);
}

juce::String PresetFavourites::lockNameFor (const juce::File& file)
{
    // Hashing the path gives a name of the same length for every file, without path separators.
    // Two writers meet at the same lock only if they spell the full path identically.
    return "QUARMELO-favourites-" + state::sha256HexOfText (file.getFullPathName()).substring (0, 32);
}

bool PresetFavourites::setFavourite (juce::PropertiesFile& favourites, const juce::String& identity, bool favourite)
{
    juce::InterProcessLock lock (lockNameFor (favourites.getFile()));

    if (! lock.enter (lockWaitMs))
        return false;

    // What is in memory may be older than the file: start from the file.
    favourites.reload();
    favourites.setValue (identity, favourite);
    const bool saved = favourites.save();

    // setValue has already changed the copy in memory, so a failed save reads the file again to
    // drop a star that was never stored.
    if (! saved)
        favourites.reload();

    lock.exit();
    return saved;
}

juce::PropertiesFile::Options PresetBrowserPreference::options()
{
    return PreferenceFiles::options (sortName);
}

juce::File PresetBrowserPreference::defaultFile()
{
    if (const auto own = PreferenceFiles::fileFromEnvironment (sortVariable); own != juce::File())
        return own;

    // The sort file follows redirected favourites: /tmp/a/fav.settings puts it at
    // /tmp/a/QuarmeloPresetBrowser.settings.
    if (const auto favourites = PreferenceFiles::fileFromEnvironment (favouritesVariable); favourites != juce::File())
        return favourites.getSiblingFile (juce::String (sortName) + ".settings");

    return PreferenceFiles::defaultFile (sortName);
}

void PresetBrowserPreference::loadSort (PresetBrowserState& browserState, const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    const juce::PropertiesFile stored (file, options());
    const auto column = stored.getIntValue (columnKey, -1);

    // A column without its direction is half a choice: keep the state's.
    if (! isSortColumn (column) || ! stored.containsKey (ascendingKey))
        return;

    browserState.sortColumn = column;
    browserState.sortAscending = stored.getBoolValue (ascendingKey, true);
}

bool PresetBrowserPreference::saveSort (const PresetBrowserState& browserState, const juce::File& file)
{
    if (file == juce::File())
        return false;

    juce::PropertiesFile stored (file, options());

    // The default of -1 keeps a missing column from passing for column 0.
    if (stored.getIntValue (columnKey, -1) == browserState.sortColumn && stored.containsKey (ascendingKey)
        && stored.getBoolValue (ascendingKey, true) == browserState.sortAscending)
        return true;

    // Limits the column to 0 to 4, so 7 is stored as 4 and loadSort will accept it.
    stored.setValue (columnKey, juce::jlimit (presetSortColumns::name, presetSortColumns::favourite,
                                              browserState.sortColumn));
    stored.setValue (ascendingKey, browserState.sortAscending);
    return stored.save();
}
} // namespace vornith::ui
