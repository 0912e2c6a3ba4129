/*
 * Exercises the panel's sample library against the fake model: categories, filter, selection,
 * stepping and periodic reread. A test changes the model or calls the panel, then compares the
 * visible rows with the factory requests that were recorded. The difference between showing a
 * selection and choosing a row runs through these tests, since only a choice may load a sample. No
 * load is finished here, so the panel has to work from what it last asked for.
 */
#include "OneShotPanelRig.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::OneShotFakeModel;
using quarmelo::test::OneShotPanelRig;
using quarmelo::test::PlaybackSettings;
using Kind = OneShotFakeModel::Kind;

// Library order: k1 Drums, k2 Bass, k3 hats, k4 Drums, k5 Fx.
std::vector<quarmelo::test::OneShotLibraryEntry> library()
{
    // Drums appears twice and apart, so filtering has to close the gap: k1 and k4 are rows 0 and 3
    // of the full list but rows 0 and 1 under Drums.
    return { { "k1", "kick", "Drums" }, { "k2", "sub", "Bass" }, { "k3", "hat", "hats" },
             { "k4", "snare", "Drums" }, { "k5", "zap", "Fx" } };
}

struct LibraryRig : OneShotPanelRig
{
    explicit LibraryRig (bool withSample = true) : OneShotPanelRig (false, withSample)
    {
        model.library = library();
        // Comes after the library is filled, so the panel starts with its rows in place.
        makePanel (false);
    }

    // Key of the latest factory request, or an empty string if there was none.
    std::string lastFactoryKey() const
    {
        const auto r = model.requestsOf (Kind::factory);
        return r.empty() ? std::string() : r.back().texts[0];
    }
};

TEST (OneShotLibrary, CategoriesAreDistinctAndSortedIgnoringCase)
{
    LibraryRig rig;
    EXPECT_EQ (rig.panel->categories().joinIntoString (","), "Bass,Drums,Fx,hats");
    EXPECT_EQ (rig.panel->getNumRows(), 5);
    EXPECT_EQ (rig.panel->getTooltipForRow (1), juce::String::fromUTF8 ("sub \xe2\x80\x94 Bass"));
    // There are only rows 0 to 4, and a row beyond them answers with an empty text.
    EXPECT_EQ (rig.panel->getTooltipForRow (9), "");
}

TEST (OneShotLibrary, PreviewKeyShowsSelected)
{
    LibraryRig rig;
    EXPECT_EQ (rig.panel->list().getSelectedRow(), 0) << "the lane plays k1";
    EXPECT_TRUE (rig.model.requests.empty()) << "showing the selection loads nothing";
}

TEST (OneShotLibrary, CategoryFilterKeepsLibraryOrderAndSelection)
{
    LibraryRig rig;
    // Menu ids start at 1 for all categories, so id 3 means the second sorted category.
    rig.panel->applyCategoryChoice (3); // "Drums"
    EXPECT_EQ (rig.panel->category(), "Drums");
    EXPECT_EQ (rig.button ("oneshot.category").getButtonText(), "Drums");
    EXPECT_EQ (rig.panel->getNumRows(), 2);
    EXPECT_EQ (rig.panel->getTooltipForRow (1), juce::String::fromUTF8 ("snare \xe2\x80\x94 Drums"));
    EXPECT_EQ (rig.panel->list().getSelectedRow(), 0);

    rig.panel->setCategory ("drums");
    EXPECT_EQ (rig.panel->category(), "Drums") << "categories compare case-sensitively";
    rig.panel->setCategory ("Nope");
    EXPECT_EQ (rig.panel->category(), "Drums") << "unknown categories are ignored";
    // The four categories use ids 2 to 5, so 6 matches nothing and the filter stays.
    rig.panel->applyCategoryChoice (6);
    EXPECT_EQ (rig.panel->category(), "Drums");

    rig.panel->applyCategoryChoice (1);
    EXPECT_EQ (rig.button ("oneshot.category").getButtonText(), "ALL CATEGORIES");
    EXPECT_EQ (rig.panel->getNumRows(), 5);
    EXPECT_TRUE (rig.model.requests.empty());

    juce::StringArray items;
    const auto categories = rig.panel->categoryMenu(); // the iterator keeps a reference
    for (juce::PopupMenu::MenuItemIterator it (categories); it.next();)
        items.add (juce::String (it.getItem().itemID) + it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    // Each item reads as id, text and a star if ticked. Only the first is ticked because the
    // filter was cleared above.
    EXPECT_EQ (items.joinIntoString (","), "1ALL CATEGORIES*,2Bass,3Drums,4Fx,5hats");
}

TEST (OneShotLibrary, SteppingWrapsAroundTheShownRows)
{
    LibraryRig rig;
    rig.panel->navigateSample (-1);
    EXPECT_EQ (rig.lastFactoryKey(), "k5") << "previous on the first row goes to the last";
    // The loading copies still carry k1, as the fake finishes nothing. The panel must therefore
    // step from k5, which it asked for last; stepping from the preview would give k2.
    rig.panel->navigateSample (+1);
    EXPECT_EQ (rig.lastFactoryKey(), "k1") << "next on the last goes to the first";
    rig.panel->navigateSample (+1);
    EXPECT_EQ (rig.lastFactoryKey(), "k2");

    rig.panel->setCategory ("Fx"); // the chosen k2 is outside the filter
    // With the chosen row hidden there is nothing to step from, so next takes the first visible
    // row, here the only one.
    rig.panel->navigateSample (+1);
    EXPECT_EQ (rig.lastFactoryKey(), "k5");
    rig.panel->setCategory ("Drums");
    rig.panel->navigateSample (-1);
    EXPECT_EQ (rig.lastFactoryKey(), "k4") << "outside the filter, previous goes to the last row";
}

TEST (OneShotLibrary, RowsCarryTheSettingsOnlyWhenASampleIsLoaded)
{
    LibraryRig rig;
    // Changes the start setting on the loaded sample, so the next request can show whether the
    // lane's settings travel with it.
    rig.panel->changeSetting (0, 0.25);
    rig.panel->selectFactoryEntry (3);
    ASSERT_EQ (rig.model.requestsOf (Kind::factory).size(), 1u);
    EXPECT_EQ (rig.model.requestsOf (Kind::factory)[0].settings.start, 0.25);

    LibraryRig empty (false);
    // With no sample there are no settings worth keeping, so the request carries the defaults.
    empty.panel->selectFactoryEntry (1);
    ASSERT_EQ (empty.model.requestsOf (Kind::factory).size(), 1u);
    EXPECT_EQ (empty.model.requestsOf (Kind::factory)[0].settings, PlaybackSettings {});
    // Rows 7 and -1 lie outside the five entries and must add no request, so the count stays at 1.
    empty.panel->selectFactoryEntry (7);
    empty.panel->selectFactoryEntry (-1);
    EXPECT_EQ (empty.model.requestsOf (Kind::factory).size(), 1u);
}

TEST (OneShotLibrary, AClickedRowLoadsIt)
{
    LibraryRig rig;
    // Selecting in the list itself counts as a user's choice and loads the row, unlike the
    // selection the panel sets from the preview.
    rig.panel->list().selectRow (2);
    EXPECT_EQ (rig.lastFactoryKey(), "k3");
}

TEST (OneShotLibrary, ImportedFileSelectsTheFirstRowOfTheSameName)
{
    LibraryRig rig;
    // This preview has no library key, so the row is found by name: "snare" is k4 in row 3.
    rig.model.previews[0] = OneShotFakeModel::sample ("snare");
    rig.panel->refresh();
    EXPECT_EQ (rig.panel->selectedKey(), "k4");
    EXPECT_EQ (rig.panel->list().getSelectedRow(), 3);

    // A name not in the library clears the selection, so the earlier row does not stay marked.
    rig.model.previews[0] = OneShotFakeModel::sample ("my own");
    rig.panel->refresh();
    EXPECT_EQ (rig.panel->list().getSelectedRow(), -1);
}

TEST (OneShotLibrary, LibraryChangesShowWithinASecond)
{
    LibraryRig rig;
    rig.panel->setCategory ("Drums");
    rig.model.library.push_back ({ "k6", "tom", "Drums" });
    // Taken after the filter is set, so reads made up to here do not count towards the ticks
    // below.
    const int readsBefore = rig.model.libraryReads;
    for (int tick = 0; tick < 15; ++tick)
        rig.panel->timerCallback();
    EXPECT_EQ (rig.model.libraryReads, readsBefore + 1) << "read once per 15 ticks";
    // The two Drums entries plus the new k6 make three rows.
    EXPECT_EQ (rig.panel->getNumRows(), 3);
    EXPECT_EQ (rig.panel->category(), "Drums") << "the filter stays";
}

TEST (OneShotLibrary, AnEmptyLibraryDisablesStepping)
{
    OneShotPanelRig rig (false);
    EXPECT_EQ (rig.panel->getNumRows(), 0);
    EXPECT_FALSE (rig.button ("oneshot.previous").isEnabled());
    EXPECT_FALSE (rig.button ("oneshot.next").isEnabled());
    // Called directly because a disabled button does not stop the method. With no rows, wrapping
    // has nowhere to land and must request nothing.
    rig.panel->navigateSample (1);
    EXPECT_TRUE (rig.model.requests.empty());

    LibraryRig full;
    EXPECT_TRUE (full.button ("oneshot.next").isEnabled());
}
} // namespace
