// The grouped destination menu of the LFO selectors and matrix rows: which
// destinations each group lists, the names shown, ids and ticks.

#include "UI/Controls/DestinationMenu.h"

#include <gtest/gtest.h>

#include <vector>

using vornith::ui::MenuEntry;

namespace
{
// A group's position in the list is its group number, and the members are destination indexes in
// the order the menu must list them.
struct Group
{
    const char* name;
    std::vector<int> members;
};

// Group order and membership as the menu must show them.
const std::vector<Group> expectedGroups {
    { "GLOBAL", { 3, 4, 5, 6, 42, 52, 53, 109 } },
    { "OSCILLATOR 1", { 7, 10, 43, 46, 49, 54, 61, 68, 102 } },
    { "OSCILLATOR 2", { 8, 11, 44, 47, 50, 55, 62, 69, 103 } },
    { "OSCILLATOR 3", { 9, 12, 45, 48, 51, 56, 63, 70, 104 } },
    { "FILTER 1", { 0, 1, 2, 13 } },
    { "FILTER 2", { 57, 58, 59, 60 } },
    { "FILTER 3", { 64, 65, 66, 67 } },
    { "DELAY EFFECTS", { 14, 15, 16, 17, 39, 40 } },
    { "REVERB EFFECTS", { 18, 19, 20, 30, 31, 32, 33 } },
    { "SATURATION EFFECTS", { 21, 22, 34, 35 } },
    { "LO-FI EFFECTS", { 23, 24, 36, 37, 38 } },
    { "MOD EFFECTS", { 25, 26, 27, 28, 29, 41 } },
    { "LFO 1", { 71, 72 } },
    { "LFO 2", { 73, 74 } },
    { "LFO 3", { 75, 76 } },
    { "AMP ENVELOPE", { 77, 78, 79, 80 } },
    { "FILTER ENVELOPE 1", { 81, 82, 83, 84 } },
    { "FILTER ENVELOPE 2", { 85, 86, 87, 88 } },
    { "FILTER ENVELOPE 3", { 89, 90, 91, 92 } },
    { "ENV1", { 93, 94, 95, 96 } },
    { "ENV2", { 97, 98, 99, 100 } },
    { "MACROS", { 105, 106, 107, 108 } },
    { "ARPEGGIATOR", { 101 } },
};
} // namespace

// Checks the whole tree of entries against the table above, and along with it the lookups from
// destination to group and from group to name, which must agree with the menu.
TEST (DestinationMenu, ListsTwentyThreeGroupsWithTheirDestinationsInIndexOrder)
{
    // With -1 no destination is selected, so no group and no item may carry a tick.
    const auto menu = vornith::ui::destinationMenuEntries (-1);

    // One header entry comes before the groups, which is why group g is read at position g + 1
    // below. A wrong size ends the test before that indexing.
    ASSERT_EQ (menu.size(), 1u + expectedGroups.size());
    EXPECT_EQ (menu[0].kind, MenuEntry::Kind::sectionHeader);
    EXPECT_EQ (menu[0].text, "DESTINATION");

    for (std::size_t g = 0; g < expectedGroups.size(); ++g)
    {
        SCOPED_TRACE (expectedGroups[g].name);
        const auto& sub = menu[g + 1];
        EXPECT_EQ (sub.kind, MenuEntry::Kind::subMenu);
        EXPECT_EQ (sub.text, expectedGroups[g].name);
        EXPECT_EQ (vornith::ui::destinationGroupName ((int) g), expectedGroups[g].name);
        EXPECT_FALSE (sub.ticked);

        // Each submenu repeats its name as a header, so it holds one child more than the group has
        // members.
        ASSERT_EQ (sub.children.size(), 1 + expectedGroups[g].members.size());
        EXPECT_EQ (sub.children[0].kind, MenuEntry::Kind::sectionHeader);
        EXPECT_EQ (sub.children[0].text, expectedGroups[g].name);

        for (std::size_t m = 0; m < expectedGroups[g].members.size(); ++m)
        {
            const auto d = expectedGroups[g].members[m];
            const auto& item = sub.children[m + 1];
            EXPECT_EQ (item.kind, MenuEntry::Kind::item);
            // Ids are the destination index plus one, because a JUCE popup menu returns 0 when it
            // is dismissed. Destination 0 therefore has id 1.
            EXPECT_EQ (item.id, d + 1);
            // This compares the menu with the naming function, not with fixed text; the next test
            // pins some names down.
            EXPECT_EQ (item.text, vornith::ui::destinationDisplayName ((std::size_t) d));
            EXPECT_TRUE (item.enabled);
            EXPECT_FALSE (item.ticked);
            EXPECT_EQ (vornith::ui::destinationMenuGroup ((std::size_t) d), (int) g);
        }
    }
}

TEST (DestinationMenu, NamesFiltersInFull)
{
    // Destination indexes run from 0 to 109. The last two rows lie past the end and must give an
    // empty name instead of reading beyond the table.
    const std::vector<std::pair<std::size_t, const char*>> names {
        { 0, "FILTER 1 CUTOFF" }, { 1, "FILTER 1 RESONANCE" }, { 13, "FILTER 1 ENV AMT" },
        { 57, "FILTER 2 CUTOFF" }, { 58, "FILTER 2 RES" },      { 67, "FILTER 3 ENV AMT" },
        { 3, "PITCH" },            { 54, "OSC1 GLIDE" },        { 109, "AFTERTOUCH AMOUNT" },
        { 110, "" },               { 5000, "" },
    };
    for (const auto& [d, name] : names)
        EXPECT_EQ (vornith::ui::destinationDisplayName (d), name) << d;

    // The group lookups have their own answers outside the range: -1 for a destination without a
    // group, and an empty name for group 23, one past the last.
    EXPECT_EQ (vornith::ui::destinationMenuGroup (110), -1);
    EXPECT_EQ (vornith::ui::destinationGroupName (23), "");
}

TEST (DestinationMenu, TicksTheSelectedDestinationAndItsGroup)
{
    const auto menu = vornith::ui::destinationMenuEntries (54); // OSC1 GLIDE, in OSCILLATOR 1

    // Starts at 1 to skip the header. OSCILLATOR 1 is the second group, so it is found at position
    // 2, and every other group must stay without a tick.
    for (std::size_t g = 1; g < menu.size(); ++g)
        EXPECT_EQ (menu[g].ticked, g == 2) << menu[g].text;

    // Destination 54 has id 55. The item lies inside a submenu, so the search has to go down into
    // the children.
    const auto* glide = vornith::ui::findMenuEntry (menu, 55);
    ASSERT_NE (glide, nullptr);
    EXPECT_TRUE (glide->ticked);
    EXPECT_EQ (glide->text, "OSC1 GLIDE");
    // Id 54 belongs to destination 53, in another group. A tick here would mean that ids and
    // indexes had been mixed up.
    EXPECT_FALSE (vornith::ui::findMenuEntry (menu, 54)->ticked);
}

// Counts what arrives in the real JUCE menu: every group as a submenu and every destination as an
// item with an id.
TEST (DestinationMenu, BecomesAPopupMenuWithTheSameItems)
{
    auto popup = vornith::ui::makeDestinationMenu (0, nullptr);

    int groups = 0;
    int items = 0;
    // The iterator stays on the top level by default, so each submenu is walked by an inner
    // iterator.
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
    {
        const auto& row = it.getItem();
        // Skips the header row, which has no submenu.
        if (row.subMenu == nullptr)
            continue;
        ++groups;
        // The header inside each submenu has no positive id and is left out, so the total is the
        // number of destinations alone.
        for (juce::PopupMenu::MenuItemIterator inner (*row.subMenu); inner.next();)
            if (inner.getItem().itemID > 0)
                ++items;
        // Destination 0 is the selected one, and FILTER 1 is the group that contains it.
        EXPECT_EQ (row.isTicked, row.text == "FILTER 1");
    }
    EXPECT_EQ (groups, 23);
    EXPECT_EQ (items, 110);
}
