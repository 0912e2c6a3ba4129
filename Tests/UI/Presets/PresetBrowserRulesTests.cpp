// The browser's rules without a window: which list a view shows, what a
// click on a row does, the shuffle draw, and where the scaled panel and the
// sidebar's buttons go.

#include "UI/Presets/PresetBrowserLayout.h"
#include "UI/Presets/PresetBrowserListRules.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using vornith::ui::PresetListClick;
using vornith::ui::PresetBrowserListKind;
namespace layout = vornith::ui::presetBrowserLayout;

// Checks free functions that take plain values and return an answer, so no browser component is
// built. Most tests walk a local table of cases and compare one call per row with the expected
// value, streaming the inputs so a failure names its case. The list and click tables pin the rules
// the component follows for a view or a mouse press; the layout tests pin pixel numbers, so a
// change to a panel size or row pitch must change them too. The shuffle test draws from a fixed
// seed and is therefore repeatable.
TEST (PresetBrowserRules, GroupListsAreTheBankViewWithoutBankAndTypesWithoutType)
{
    struct Case
    {
        int view;
        const char* bank;
        int typeId;
        PresetBrowserListKind expected;
    };

    // View 5 turns from groups to presets as soon as a bank is named, whatever the type id. View 7
    // ignores the bank and treats both 0 and 1 as no type chosen, so the first id that lists
    // presets here is 2.
    const Case cases[] {
        { 5, "", 1, PresetBrowserListKind::bankGroups },     { 5, "", 3, PresetBrowserListKind::bankGroups },
        { 5, "Zeta", 1, PresetBrowserListKind::presets }, { 7, "", 1, PresetBrowserListKind::typeGroups },
        { 7, "", 0, PresetBrowserListKind::typeGroups },      { 7, "", 2, PresetBrowserListKind::presets },
        { 7, "Zeta", 1, PresetBrowserListKind::typeGroups },  { 0, "", 1, PresetBrowserListKind::presets },
        { 1, "", 1, PresetBrowserListKind::presets },    { 6, "", 1, PresetBrowserListKind::presets },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::presetListKind (c.view, c.bank, c.typeId), c.expected)
            << c.view << " " << c.bank << " " << c.typeId;
}

TEST (PresetBrowserRules, RightButtonOrControlIsTheMenuClick)
{
    using M = juce::ModifierKeys;
    EXPECT_TRUE (vornith::ui::isContextClick (M (M::rightButtonModifier)));
    EXPECT_TRUE (vornith::ui::isContextClick (M (M::leftButtonModifier | M::ctrlModifier)));
    // Control counts with no button flag set, so the rule does not depend on which button is
    // reported along with it.
    EXPECT_TRUE (vornith::ui::isContextClick (M (M::ctrlModifier)));
    EXPECT_FALSE (vornith::ui::isContextClick (M (M::leftButtonModifier)));
    EXPECT_FALSE (vornith::ui::isContextClick (M (M::leftButtonModifier | M::shiftModifier | M::altModifier)));
}

TEST (PresetBrowserRules, RowClicksOpenStarOrAskForTheRightMenu)
{
    struct Case
    {
        PresetBrowserListKind kind;
        bool context;
        int x;
        bool valid;
        PresetListClick expected;
    };

    // The star column begins at x 510 in a preset list: 509 opens, 510 stars. Group rows have no
    // such column, so 540 still opens them. A context click is decided before x is looked at, and
    // a bank row that is not valid falls back to the library menu because there is no bank to act
    // on.
    const Case cases[] {
        { PresetBrowserListKind::presets, false, 100, true, PresetListClick::open },
        { PresetBrowserListKind::presets, false, 509, true, PresetListClick::open },
        { PresetBrowserListKind::presets, false, 510, true, PresetListClick::toggleFavourite },
        { PresetBrowserListKind::presets, true, 510, true, PresetListClick::libraryActions },
        { PresetBrowserListKind::presets, true, 10, false, PresetListClick::libraryActions },
        { PresetBrowserListKind::typeGroups, false, 540, true, PresetListClick::open },
        { PresetBrowserListKind::typeGroups, true, 40, true, PresetListClick::libraryActions },
        { PresetBrowserListKind::bankGroups, false, 540, true, PresetListClick::open },
        { PresetBrowserListKind::bankGroups, true, 40, true, PresetListClick::bankActions },
        { PresetBrowserListKind::bankGroups, true, 40, false, PresetListClick::libraryActions },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::presetListClick (c.kind, c.context, c.x, c.valid), c.expected)
            << (int) c.kind << " context " << c.context << " x " << c.x << " valid " << c.valid;
}

TEST (PresetBrowserRules, ShuffleDrawsEveryOtherRowButNeverTheLoadedOne)
{
    // The values differ from their positions on purpose: the function takes the loaded row's
    // value, such as 7, but returns a position in the list, such as 1.
    const std::vector<int> rows { 40, 7, 12, 3 };
    juce::Random random (99);

    for (size_t loaded = 0; loaded < rows.size(); ++loaded)
    {
        std::map<int, int> draws;

        for (int n = 0; n < 400; ++n)
            ++draws[vornith::ui::pickShuffleRow (rows, rows[loaded], random)];

        EXPECT_EQ (draws.count ((int) loaded), 0u) << "loaded position " << loaded;
        EXPECT_EQ (draws.size(), rows.size() - 1);

        // Three positions share 400 draws, about 133 each, so a floor of 80 leaves room for chance
        // but catches a draw that favours a neighbour of the loaded row.
        for (const auto& [position, count] : draws)
            EXPECT_GT (count, 80) << "position " << position << " is drawn fairly";
    }

    // Not listed: any row; a single row: that row.
    std::map<int, int> unlisted;

    for (int n = 0; n < 200; ++n)
        ++unlisted[vornith::ui::pickShuffleRow (rows, 1000, random)];

    EXPECT_EQ (unlisted.size(), rows.size());
    // With one row there is no other to choose, so the loaded row's own position 0 comes back
    // instead of a failure.
    EXPECT_EQ (vornith::ui::pickShuffleRow ({ 5 }, 5, random), 0);
}

TEST (PresetBrowserLayout, ThePanelIsScaledToFitCentredAcrossAndAboveTheMiddle)
{
    struct Case
    {
        int width, height;
        float scale, x, y;
    };

    // The scale is the smaller of width / 1130 and height / 600. The offsets fit a panel of 1056
    // by 510 at scale 1: (1130 - 1056) / 2 = 37 across, and 0.42 of the 90 spare pixels, 37.8,
    // above it.
    const Case cases[] {
        { 1130, 600, 1.0f, 37.0f, 37.8f },
        { 2260, 600, 1.0f, 602.0f, 37.8f },               // wide: height decides
        { 1210, 679, 1210.0f / 1130.0f, 39.6195f, 55.8154f }, // width decides
        { 565, 300, 0.5f, 18.5f, 18.9f },
    };

    for (const auto& c : cases)
    {
        const auto t = layout::panelTransform (c.width, c.height);
        EXPECT_NEAR (t.mat00, c.scale, 1.0e-4f) << c.width << " x " << c.height;
        EXPECT_NEAR (t.mat11, c.scale, 1.0e-4f);
        EXPECT_NEAR (t.getTranslationX(), c.x, 1.0e-2f) << c.width << " x " << c.height;
        EXPECT_NEAR (t.getTranslationY(), c.y, 1.0e-2f) << c.width << " x " << c.height;
    }
}

TEST (PresetBrowserLayout, FixedBanksSitAboveUserPresetsAndOthersBelow)
{
    // The height stays at 410 until the banks need more, then grows by 32 a bank: 426 for five and
    // 586 for ten.
    EXPECT_EQ (layout::sidebarHeight (0), 410);
    EXPECT_EQ (layout::sidebarHeight (3), 410);
    EXPECT_EQ (layout::sidebarHeight (5), 426);
    EXPECT_EQ (layout::sidebarHeight (10), 586);

    const int userPresetsY = layout::sidebarButtonY[4];

    for (int k = 0; k < 3; ++k)
    {
        EXPECT_GT (layout::bankButtonY (k), layout::sidebarButtonY[3]);
        EXPECT_LT (layout::bankButtonY (k) + layout::sidebarButtonHeight, userPresetsY);
    }

    // Index 3 is the first bank below the user presets button, one 32 pixel step down; index 6 is
    // three steps further, hence 4 * 32.
    EXPECT_EQ (layout::bankButtonY (3), userPresetsY + 32);
    EXPECT_EQ (layout::bankButtonY (6), userPresetsY + 4 * 32);
    // The tenth bank has index 9, and its lower edge must still lie inside the height given for
    // ten banks.
    EXPECT_LE (layout::bankButtonY (9) + layout::sidebarButtonHeight, layout::sidebarHeight (10));
}
} // namespace
