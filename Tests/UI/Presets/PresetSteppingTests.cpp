// Previous and next: signature presets first, INIT presets last, and where a
// step lands in the browser's view.

#include "PresetCatalogueFixture.h"

#include "State/Presets/SignaturePresets.h"
#include "UI/Presets/PresetBrowserRows.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::CatalogueRow;
using vornith::state::PresetManager;
using vornith::ui::PresetBrowserState;

// The position in this list is the row number the tests below expect, so a row put in the middle
// would shift their figures. Two names appear twice on purpose, rows 2 and 5 and rows 4 and 7, so
// that the name alone cannot decide the group.
const std::vector<CatalogueRow> ordering {
    { "Other B", "Classic Analog", "YELT", "", "BASS", true },               // 0
    { "PAD - COMEBACK", "Contemporary", "YELT", "", "PAD", true },           // 1 signature
    { "INIT - POLY", "Factory", "YELT", "", "INIT", true },                  // 2 goes last
    { "Init Mono", "Factory", "YELT", "", "init", true },                    // 3 INIT in any case
    { "BASS - ANCHOR", "CONTEMPORARY", "yelt", "", "BASS", true },           // 4 signature, case ignored
    { "INIT - POLY", "User Presets", "Me", "", "INIT", false },              // 5 user: INIT group
    { "Other A", "User Presets", "Me", "", "LEAD", false },                  // 6
    { "BASS - ANCHOR", "Contemporary", "YELT", "", "BASS", false },          // 7 user copy: not signature
};

TEST (SignaturePresetTest, MatchesFactoryRowsOnNameAuthorAndBankIgnoringCase)
{
    struct Case
    {
        const char* name;
        const char* author;
        const char* bank;
        bool factory;
        bool expected;
    };

    // From the third row on, each case breaks the match in one way: not a factory preset, another
    // bank, another author, a trailing blank in the name. Case is ignored but blanks are not. The
    // last row makes sure that empty fields match nothing.
    const Case cases[] {
        { "ONE NOTE ENGINE - KADRO", "YELT", "Classic Analog", true, true },
        { "fx - screechbox", "yelt", "CLASSIC ANALOG", true, true },
        { "FX - SCREECHBOX", "YELT", "Classic Analog", false, false },
        { "FX - SCREECHBOX", "YELT", "Experimental", true, false },
        { "FX - SCREECHBOX", "KILTRA", "Classic Analog", true, false },
        { "FX - SCREECHBOX ", "YELT", "Classic Analog", true, false },
        { "", "", "", true, false },
    };

    for (const auto& c : cases)
    {
        PresetManager::Entry entry;
        entry.name = c.name;
        entry.author = c.author;
        entry.bank = c.bank;
        entry.factory = c.factory;
        EXPECT_EQ (vornith::ui::isSignaturePreset (entry), c.expected) << c.name << " / " << c.bank;
    }
}

TEST (SignaturePresetTest, EveryTableRowIsItsOwnSignature)
{
    for (const auto& signature : vornith::state::signaturePresets)
    {
        // factory is left at its default. A row that is not factory never matches, so this also
        // relies on a new Entry counting as factory.
        PresetManager::Entry entry;
        entry.name = signature.name;
        entry.author = signature.author;
        entry.bank = signature.bank;
        EXPECT_TRUE (vornith::ui::isSignaturePreset (entry)) << signature.name;
    }
}

TEST (AdjacentRowTest, WrapsAndStartsAtTheEndsWhenTheLoadedRowIsNotListed)
{
    struct Case
    {
        std::vector<int> rows;
        int current;
        bool forward;
        int expected;
    };

    // In { 3, 1, 2 } the row after 1 is 2 and the one before it is 3, by place in the list and not
    // by number. Rows 9 and -1 are not listed, so forward gives the first, 3, and back the last,
    // 2. In { 4, 4, 6 } the first 4 is taken as the current place, so a step forward lands on the
    // second 4.
    const Case cases[] {
        { { 3, 1, 2 }, 1, true, 2 },  { { 3, 1, 2 }, 1, false, 3 }, { { 3, 1, 2 }, 2, true, 3 },
        { { 3, 1, 2 }, 3, false, 2 }, { { 3, 1, 2 }, 9, true, 3 },  { { 3, 1, 2 }, -1, false, 2 },
        { { 5 }, 5, true, 5 },        { { 5 }, 5, false, 5 },       { { 4, 4, 6 }, 4, true, 4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::adjacentPresetRow (c.rows, c.current, c.forward), c.expected)
            << "current " << c.current << (c.forward ? " forward" : " back");
}

class Stepping : public quarmelo::test::PresetCatalogueFixture
{
protected:
    void SetUp() override
    {
        PresetCatalogueFixture::SetUp();
        publish (ordering);
    }

    // Has to name every row of ordering, in the order given there.
    std::vector<int> allRows() const { return { 0, 1, 2, 3, 4, 5, 6, 7 }; }
};

TEST_F (Stepping, SignatureFirstOrderPutsFactoryInitPolyLast)
{
    // The signature rows 4 and 1 lead, and not in the order given. The plain rows 0, 6 and 7 keep
    // theirs, then come the INIT rows 3 and 5, and the factory INIT - POLY, row 2, closes the list
    // although it was given before them.
    EXPECT_EQ (vornith::ui::signatureFirstPresetOrder (manager(), allRows()),
               (std::vector<int> { 4, 1, 0, 6, 7, 3, 5, 2 }));
}

TEST_F (Stepping, WithoutSignatureRowsTheOrderStaysAsGiven)
{
    // Rows 1 and 4 are missing, so there is no signature row to lead. The INIT rows 2, 3 and 5
    // then stay where they are as well, instead of moving to the end.
    const std::vector<int> order { 6, 2, 0, 3, 5, 7 };
    EXPECT_EQ (vornith::ui::signatureFirstPresetOrder (manager(), order), order);
}

TEST_F (Stepping, DefaultViewStepsInSignatureFirstOrder)
{
    const PresetBrowserState defaultView;
    // No preset has been loaded yet, so the first step forward takes the first row of the order,
    // 4, and the second takes 1. Two steps back go to 4 and then round to the end, row 2.
    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, defaultView, true));
    EXPECT_EQ (manager().getCurrentIndex(), 4);
    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, defaultView, true));
    EXPECT_EQ (manager().getCurrentIndex(), 1);
    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, defaultView, false));
    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, defaultView, false));
    EXPECT_EQ (manager().getCurrentIndex(), 2) << "stepping back from the first wraps to INIT - POLY";
}

TEST_F (Stepping, OtherViewsStepThroughTheirRowsAsListed)
{
    PresetBrowserState byAuthor;
    byAuthor.sortColumn = 1;
    ASSERT_TRUE (manager().loadPreset (6));
    const auto rows = vornith::ui::presetBrowserRows (manager(), *favourites, byAuthor);
    const auto position = std::find (rows.begin(), rows.end(), 6) - rows.begin();

    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, byAuthor, true));
    // The expected row is worked out from the listing itself, so the test does not depend on how
    // the sort places the rows. The remainder covers row 6 being the last one, where the step
    // wraps to the first.
    EXPECT_EQ (manager().getCurrentIndex(), rows[(size_t) (position + 1) % rows.size()]);
}

TEST_F (Stepping, LoadedPresetOutsideTheViewStartsAtItsEnds)
{
    PresetBrowserState user;
    user.view = 4;
    ASSERT_TRUE (manager().loadPreset (0)); // a factory preset, not in the user view
    const auto rows = vornith::ui::presetBrowserRows (manager(), *favourites, user);

    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, user, false));
    EXPECT_EQ (manager().getCurrentIndex(), rows.back());
    // The step before loaded a row that is in the view, so the factory preset has to be loaded
    // again for the forward step to start from outside too.
    ASSERT_TRUE (manager().loadPreset (0));
    ASSERT_TRUE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, user, true));
    EXPECT_EQ (manager().getCurrentIndex(), rows.front());
}

TEST_F (Stepping, GroupListingsLoadNothing)
{
    ASSERT_TRUE (manager().loadPreset (6));

    // These two views list groups and not presets, so there is no row to step to. The call must
    // return false and leave row 6 loaded.
    for (const int view : { 5, 7 })
    {
        PresetBrowserState groups;
        groups.view = view;
        EXPECT_FALSE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, groups, true)) << view;
        EXPECT_EQ (manager().getCurrentIndex(), 6);
    }
}

TEST_F (Stepping, AViewWithNoRowsLoadsNothing)
{
    PresetBrowserState favouritesView;
    favouritesView.view = 1;
    ASSERT_TRUE (manager().loadPreset (6));
    // Nothing has been starred, so the favourites view is empty, and a step must report false
    // without touching the loaded preset.
    EXPECT_FALSE (vornith::ui::loadAdjacentBrowserPreset (manager(), *favourites, favouritesView, true));
    EXPECT_EQ (manager().getCurrentIndex(), 6);
}

TEST_F (Stepping, StepReadsTheFavouritesFileItNames)
{
    star (7);
    PresetBrowserState favouritesView;
    favouritesView.view = 1;
    ASSERT_TRUE (manager().loadPreset (0));
    // This overload is given no favourites object and has to read the starred rows from the file.
    // Row 7 is the only one in the view and the loaded row 0 is not, so the step lands on 7.
    ASSERT_TRUE (vornith::ui::PresetFavourites::loadAdjacent (manager(), favouritesView, true));
    EXPECT_EQ (manager().getCurrentIndex(), 7) << "the default file comes from the environment";
}
} // namespace
