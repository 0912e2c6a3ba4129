// Which presets each browser view lists and in which order.

#include "PresetCatalogueFixture.h"

#include "UI/Presets/PresetBrowserRows.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::CatalogueRow;
using vornith::ui::PresetBrowserState;

/** A small library with the traps of the rules: names, banks and types that
    differ only in case, the library's own banks, a hidden preset in a bank of
    its own, a signature preset and a user copy of it. */
const std::vector<CatalogueRow> library {
    { "Beta", "Classic Analog", "Ann", "BASS", "BASS", true },              // 0
    { "alpha", "classic analog", "bob", "", "LEAD", false },                // 1 type from category
    { "Gamma", "Factory", "Cid", "PAD", "PAD", true },                     // 2
    { "Delta", "User Presets", "Ann", "bass", "BASS", false },             // 3
    { "Alpha", "Experimental", "Zed", "LEAD", "LEAD", false, "warm strings" }, // 4
    { "Hidden One", "Hidden Bank", "Ann", "FX", "FX", false },             // 5 hidden
    { "LEAD - GLARE", "Classic Analog", "YELT", "LEAD", "LEAD", true },     // 6 signature
    { "lead - glare", "classic analog", "yelt", "LEAD", "LEAD", false },    // 7 user copy
};

// The expected numbers are positions in the library above, in the order the view must list them,
// so a right set in the wrong order still fails.
struct RowsCase
{
    const char* what;
    PresetBrowserState state;
    std::vector<int> expected;
};

// The defaults give all visible presets by name, ascending. In the cases below, view 1 is
// favourites, 4 user presets, 5 banks, 6 signature presets and 7 types; column 1 is author, 2
// bank, 3 type and 4 favourite.
PresetBrowserState makeState (int view, juce::String search = {}, juce::String bank = {}, juce::String type = {},
                              int column = 0, bool ascending = true, bool showHidden = false)
{
    PresetBrowserState s;
    s.view = view;
    s.searchText = search;
    s.bankFilter = bank;
    s.typeFilter = type;
    s.sortColumn = column;
    s.sortAscending = ascending;
    s.showHidden = showHidden;
    return s;
}

class BrowserRows : public quarmelo::test::PresetCatalogueFixture
{
protected:
    // The base fixture is set up first and the library published next, because hide and star name
    // rows by their position in it. Rows 2 and 4 end up as favourites.
    void SetUp() override
    {
        PresetCatalogueFixture::SetUp();
        publish (library);
        hide (5);
        star (2);
        star (4);
        star (0);
        star (0, false); // unstarred again: the key stays with a false value
    }
};

// Groups fold case, but a chosen group matches exactly. Rows 0, 1, 6 and 7 form one bank group,
// shown by row 0, yet choosing "Classic Analog" lists only 0 and 6. The type group of row 1 comes
// from its category, and FX is missing because its only row is hidden.
TEST_F (BrowserRows, EachViewListsItsRowsInOrder)
{
    // Rows 1 and 4 have equal names apart from case, so 1 comes before 4 in both directions. By
    // author descending, the two rows by Ann swap to 3, 0 because their names differ, while 6 and
    // 7 have equal names and keep their order.
    const std::vector<RowsCase> cases {
        { "all, by name; equal names keep catalogue order", makeState (0), { 1, 4, 0, 3, 2, 6, 7 } },
        { "a search of spaces filters nothing", makeState (0, "   "), { 1, 4, 0, 3, 2, 6, 7 } },
        { "descending reverses the order but not catalogue ties", makeState (0, {}, {}, {}, 0, false),
          { 6, 7, 2, 3, 0, 1, 4 } },
        { "hidden rows listed on request", makeState (0, {}, {}, {}, 0, true, true), { 1, 4, 0, 3, 2, 5, 6, 7 } },
        { "search finds the description", makeState (0, " WARM "), { 4 } },
        { "search finds the bank", makeState (0, "experimental"), { 4 } },
        { "search finds the author", makeState (0, "BOB"), { 1 } },
        { "search finds the type or category", makeState (0, "lead"), { 1, 4, 6, 7 } },
        { "search skips hidden rows", makeState (0, "hidden"), {} },
        { "favourites", makeState (1), { 4, 2 } },
        { "user presets", makeState (4), { 1, 4, 3, 7 } },
        { "signature presets (factory only)", makeState (6), { 6 } },
        { "bank groups: case folded, library banks and hidden banks left out", makeState (5), { 0, 4 } },
        { "bank groups ignore the type filter; search must hit the group name",
          makeState (5, "exp", {}, "PAD"), { 4 } },
        { "bank groups: a search hitting only preset names lists nothing", makeState (5, "Alpha"), {} },
        { "a chosen bank matches exactly", makeState (5, {}, "Classic Analog"), { 0, 6 } },
        { "type groups, case folded, bank filter ignored", makeState (7, {}, "Experimental"), { 0, 1, 2 } },
        { "a chosen type matches exactly", makeState (7, {}, {}, "bass"), { 3 } },
        { "a chosen type includes category-typed rows", makeState (7, {}, {}, "LEAD"), { 1, 4, 6, 7 } },
        { "by author, name breaks ties", makeState (0, {}, {}, {}, 1), { 0, 3, 1, 2, 6, 7, 4 } },
        { "by author descending reverses the tie-break too", makeState (0, {}, {}, {}, 1, false),
          { 4, 6, 7, 2, 1, 3, 0 } },
        { "by bank, case folded", makeState (0, {}, {}, {}, 2), { 1, 0, 6, 7, 4, 2, 3 } },
        { "by type", makeState (0, {}, {}, {}, 3), { 0, 3, 1, 4, 6, 7, 2 } },
        { "by favourite: favourites first, each part by name", makeState (0, {}, {}, {}, 4),
          { 4, 2, 1, 0, 3, 6, 7 } },
        { "an unknown column sorts by name", makeState (0, {}, {}, {}, 9), { 1, 4, 0, 3, 2, 6, 7 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::presetBrowserRows (manager(), *favourites, c.state), c.expected) << c.what;
}

TEST_F (BrowserRows, VisibleRowsLeaveHiddenOnesOut)
{
    // Row 5 is the hidden one. The others stay in catalogue order, with no sorting by name.
    EXPECT_EQ (vornith::ui::visiblePresetCatalogRows (manager()), (std::vector<int> { 0, 1, 2, 3, 4, 6, 7 }));
}

TEST_F (BrowserRows, FavouritesFileKeepsUnstarredKeysFalse)
{
    // A second object reads the file afresh, so the values must have reached the disk. The
    // fallbacks are the opposite of what is expected: a missing "row-0" would read as true and a
    // missing "row-4" as false.
    const juce::PropertiesFile reread (favouritesFile(), vornith::ui::PresetFavourites::settingsOptions());
    EXPECT_TRUE (reread.containsKey ("row-0"));
    EXPECT_FALSE (reread.getBoolValue ("row-0", true));
    EXPECT_TRUE (reread.getBoolValue ("row-4", false));
}

class EmptyCatalogue : public quarmelo::test::PresetCatalogueFixture
{
};

TEST_F (EmptyCatalogue, ListsNothingAndStepsNowhere)
{
    // This fixture does not publish the library, so the catalogue holds only what is published
    // here: nothing.
    publish ({});

    for (const int view : { 0, 1, 4, 5, 6, 7 })
        EXPECT_TRUE (vornith::ui::presetBrowserRows (manager(), *favourites, makeState (view)).empty()) << view;

    // With no rows there is nothing to step to, so both functions must answer false instead of
    // loading something.
    EXPECT_FALSE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, makeState (0), true));
    EXPECT_FALSE (vornith::ui::loadAdjacentSignatureFirst (manager(), {}, false));
}
} // namespace
