/*
 * Turns the catalogue and the browser's state into ordered lists of catalogue indices, and loads
 * the neighbour of the current preset in such a list. A listing first drops hidden entries, then
 * either keeps one row per bank or type or applies the view, bank, type and search filters, and
 * finally sorts. Stepping builds the same listing, so next and previous follow what the browser
 * shows, except in the default view, where signature presets come first and INIT presets last. The
 * returned indices refer to the catalogue as it stands, so they should be rebuilt after it
 * changes.
 */
#include "UI/Presets/PresetBrowserRows.h"

#include "State/Presets/SignaturePresets.h"

#include <algorithm>
#include <set>

namespace vornith::ui
{
namespace
{
using Entry = state::PresetManager::Entry;

// A chosen bank or type turns its view from a list of groups into an ordinary list of presets.
bool isBankGroupListing (const PresetBrowserState& s) { return s.view == presetViews::banks && s.bankFilter.isEmpty(); }
bool isTypeGroupListing (const PresetBrowserState& s) { return s.view == presetViews::types && s.typeFilter.isEmpty(); }
bool isGroupListing (const PresetBrowserState& s) { return isBankGroupListing (s) || isTypeGroupListing (s); }

// Meaningful only for a group listing: any state other than the bank groups falls to the type.
juce::String groupKey (const Entry& entry, const PresetBrowserState& s)
{
    return isBankGroupListing (s) ? entry.bank : presetTypeText (entry);
}

/** Collects one row per group; groups whose names differ only in case are
    one group. */
class GroupCollector
{
public:
    GroupCollector (const PresetBrowserState& s, const juce::String& search) : browserState (s), searchText (search) {}

    bool admits (const juce::String& key)
    {
        if (key.isEmpty())
            return false;

        // The library's own collections have buttons of their own.
        if (isBankGroupListing (browserState) && (key == "Factory" || key == "User Presets"))
            return false;

        // In a group list the search looks at the group's name only, not at the presets inside it.
        if (searchText.isNotEmpty() && ! key.containsIgnoreCase (searchText))
            return false;

        // True only for the first entry of a group: after "Bass", a later "bass" is refused. The
        // call records the key, so it must be made once per entry, and the first entry's spelling
        // is the one that stands for the group.
        return seen.insert (key.toLowerCase()).second;
    }

private:
    // References, so the state and the search text must outlive the collector.
    const PresetBrowserState& browserState;
    const juce::String& searchText;
    std::set<juce::String> seen;
};

/** The starred identities, read once per listing: asking the file row by
    row searches its keys linearly each time. */
class FavouriteSnapshot
{
public:
    explicit FavouriteSnapshot (const juce::PropertiesFile& favourites)
    {
        // The same reading as the file's own boolean getter. The framework
        // offers the whole table only through a non-const accessor; it is
        // read, never changed, here.
        const auto& properties = const_cast<juce::PropertiesFile&> (favourites).getAllProperties();

        for (int n = 0; n < properties.size(); ++n)
            if (properties.getAllValues()[n].getIntValue() != 0)
                starred.insert (properties.getAllKeys()[n]);
    }

    bool contains (const juce::String& identity) const { return starred.count (identity) != 0; }

private:
    std::set<juce::String> starred;
};

bool passesViewFilter (const Entry& entry, const FavouriteSnapshot& favourites, int view)
{
    // The banks and types views restrict nothing here; their choice is applied through the bank
    // and type filters.
    switch (view)
    {
        case presetViews::favourites: return favourites.contains (entry.identity);
        case presetViews::user:       return ! entry.factory;
        case presetViews::signature:  return isSignaturePreset (entry);
        default:                      return true;
    }
}

bool matchesSearch (const Entry& entry, const juce::String& searchText)
{
    if (searchText.isEmpty())
        return true;

    // Joined into one text, so a search can span neighbouring fields: "glass pad" finds a preset
    // named Glass of type Pad.
    const auto haystack = entry.name + " " + presetTypeText (entry) + " " + entry.bank + " " + entry.author + " "
                          + entry.description;
    return haystack.containsIgnoreCase (searchText);
}

bool listsPreset (const Entry& entry, const FavouriteSnapshot& favourites, const PresetBrowserState& s,
                  const juce::String& searchText)
{
    // All filters must pass. The search comes last, so its joined text is built only for entries
    // the others let through.
    return passesViewFilter (entry, favourites, s.view)
           && (s.bankFilter.isEmpty() || entry.bank == s.bankFilter)
           && (s.typeFilter.isEmpty() || presetTypeText (entry) == s.typeFilter)
           && matchesSearch (entry, searchText);
}

struct SortableRow
{
    int row;
    juce::String key;
    juce::String name;
};

juce::String sortKey (const Entry& entry, const FavouriteSnapshot& favourites, const PresetBrowserState& s)
{
    // Group lists ignore the chosen column and sort by group name, though the direction still
    // applies.
    if (isGroupListing (s))
        return groupKey (entry, s);

    switch (s.sortColumn)
    {
        case presetSortColumns::author:    return entry.author;
        case presetSortColumns::bank:      return entry.bank;
        case presetSortColumns::type:      return presetTypeText (entry);
        // "0" sorts before "1", so starred presets lead in ascending order.
        case presetSortColumns::favourite: return favourites.contains (entry.identity) ? "0" : "1";
        default:                           return entry.name;
    }
}

void sortRows (std::vector<SortableRow>& rows, bool ascending)
{
    // The name breaks ties in the chosen direction too; rows still equal
    // keep catalogue order either way, which only a stable sort promises.
    std::stable_sort (rows.begin(), rows.end(), [ascending] (const SortableRow& a, const SortableRow& b) {
        auto comparison = a.key.compareIgnoreCase (b.key);

        if (comparison == 0)
            comparison = a.name.compareIgnoreCase (b.name);

        // Equal rows must give false in both directions, which the sort requires; negating the
        // ascending result would break that.
        return ascending ? comparison < 0 : comparison > 0;
    });
}

bool isInitCategory (const Entry& entry) { return entry.category.equalsIgnoreCase ("INIT"); }

int stepOver (state::PresetManager& manager, const std::vector<int>& rows, bool forward)
{
    return adjacentPresetRow (rows, manager.getCurrentIndex(), forward);
}

bool isDefaultView (const PresetBrowserState& s)
{
    // The search is trimmed as in the listing, so blanks alone still count as the default view.
    // Showing hidden presets does not change the answer.
    return s.view == presetViews::all && s.bankFilter.isEmpty() && s.typeFilter.isEmpty()
           && s.searchText.trim().isEmpty() && s.sortColumn == presetSortColumns::name && s.sortAscending;
}
} // namespace

juce::String presetTypeText (const Entry& entry)
{
    return entry.type.isNotEmpty() ? entry.type : entry.category;
}

bool isFavouritePreset (const juce::PropertiesFile& favourites, const juce::String& identity)
{
    return favourites.getBoolValue (identity, false);
}

std::vector<int> presetBrowserRows (const state::PresetManager& manager, const juce::PropertiesFile& favourites,
                                    const PresetBrowserState& browserState)
{
    // Kept in a local that lives as long as the collector below, which refers to it.
    const auto searchText = browserState.searchText.trim();
    const FavouriteSnapshot starred (favourites);
    const bool grouping = isGroupListing (browserState);
    GroupCollector groups (browserState, searchText);
    std::vector<SortableRow> listed;

    for (int row = 0; row < manager.getNumPresets(); ++row)
    {
        const auto entry = manager.getPreset (row);

        // Hidden rows go first, so a bank of hidden presets has no group.
        if (entry.hidden && ! browserState.showHidden)
            continue;

        const bool keep = grouping ? groups.admits (groupKey (entry, browserState))
                                   : listsPreset (entry, starred, browserState, searchText);

        // For a group, the stored index is that of its first admitted preset in catalogue order,
        // from which a caller can read the bank or type.
        if (keep)
            listed.push_back ({ row, sortKey (entry, starred, browserState), entry.name });
    }

    sortRows (listed, browserState.sortAscending);
    std::vector<int> rows;
    rows.reserve (listed.size());

    for (const auto& item : listed)
        rows.push_back (item.row);

    return rows;
}

bool isSignaturePreset (const Entry& entry)
{
    // A user preset is not a signature preset even if its name, author and bank all match.
    if (! entry.factory)
        return false;

    return std::any_of (state::signaturePresets.begin(), state::signaturePresets.end(),
                        [&entry] (const state::SignaturePreset& signature) {
                            return entry.name.equalsIgnoreCase (signature.name)
                                   && entry.author.equalsIgnoreCase (signature.author)
                                   && entry.bank.equalsIgnoreCase (signature.bank);
                        });
}

std::vector<int> signatureFirstPresetOrder (const state::PresetManager& manager, const std::vector<int>& order)
{
    std::vector<SortableRow> signature;
    std::vector<int> others, init, initPoly;

    for (const auto row : order)
    {
        const auto entry = manager.getPreset (row);

        // The INIT tests come before the signature test, so an INIT preset goes to the end even if
        // it is also a signature one. This name is compared with case, unlike the category.
        if (isInitCategory (entry) && entry.factory && entry.name == "INIT - POLY")
            initPoly.push_back (row);
        else if (isInitCategory (entry))
            init.push_back (row);
        else if (isSignaturePreset (entry))
            signature.push_back ({ row, entry.name, {} });
        else
            others.push_back (row);
    }

    // Without signature presets the order is returned untouched, so INIT presets are not moved to
    // the end either.
    if (signature.empty())
        return order;

    // Signature presets are always sorted by name, ascending; the other parts keep the order they
    // came in.
    sortRows (signature, true);
    std::vector<int> result;
    result.reserve (order.size());

    for (const auto& item : signature)
        result.push_back (item.row);

    // If 9 is a signature preset and 1 an INIT one, the order {4, 1, 9, 2} becomes {9, 4, 2, 1}.
    for (const auto* part : { &others, &init, &initPoly })
        result.insert (result.end(), part->begin(), part->end());

    return result;
}

std::vector<int> visiblePresetCatalogRows (const state::PresetManager& manager)
{
    std::vector<int> rows;

    // Catalogue order, with no regard to the browser's filters or its setting for hidden presets.
    for (int row = 0; row < manager.getNumPresets(); ++row)
        if (! manager.getPreset (row).hidden)
            rows.push_back (row);

    return rows;
}

int adjacentPresetRow (const std::vector<int>& rows, int currentRow, bool forward)
{
    jassert (! rows.empty());
    const auto n = (int) rows.size();
    const auto found = std::find (rows.begin(), rows.end(), currentRow);

    // A current preset outside the list, such as one filtered out, enters it at the near end: the
    // first row going forward, the last going back.
    if (found == rows.end())
        return forward ? rows.front() : rows.back();

    const auto position = (int) std::distance (rows.begin(), found);
    // Wraps at both ends. With four rows, forward from 3 gives 0; back from 0 gives (0 + 3) % 4 =
    // 3, where adding n first keeps the value from going negative.
    return rows[(size_t) (forward ? (position + 1) % n : (position + n - 1) % n)];
}

bool loadAdjacentSignatureFirst (state::PresetManager& manager, const std::vector<int>& order, bool forward)
{
    const auto rows = signatureFirstPresetOrder (manager, order);
    // The empty test must come first, since stepping needs at least one row. False means there was
    // nothing to step to or loadPreset returned false.
    return ! rows.empty() && manager.loadPreset (stepOver (manager, rows, forward));
}

bool loadAdjacentBrowserPreset (state::PresetManager& manager, const juce::PropertiesFile& favourites,
                                const PresetBrowserState& browserState, bool forward)
{
    // A list of groups has no presets to step through.
    if (isGroupListing (browserState))
        return false;

    const auto rows = presetBrowserRows (manager, favourites, browserState);

    if (rows.empty())
        return false;

    // Any filter, search or other sort order is followed as listed; only the plain view is
    // rearranged.
    if (isDefaultView (browserState))
        return loadAdjacentSignatureFirst (manager, rows, forward);

    return manager.loadPreset (stepOver (manager, rows, forward));
}
} // namespace vornith::ui
