// The pedal board's layout rows: their sizes, the rows the skins and the page
// look up, the module arithmetic and the ids every row must agree on.

#include "State/Parameters/ParameterTables.h"
#include "UI/Pages/Effects/EffectsGeometry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
namespace fx = vornith::ui::r73::effectsGeometry;

TEST (EffectsTables, HoldTheirRowCountsAndDefaultOrder)
{
    // The counts catch a row that is lost or added by accident. A deliberate change to the rail
    // aliases also changes the count of matched components in the page tests.
    EXPECT_EQ (fx::controls.size(), 36u);
    EXPECT_EQ (fx::paint.size(), 46u);
    EXPECT_EQ (fx::railAliases.size(), 76u);
    EXPECT_EQ (fx::indicators.size(), 5u);
    EXPECT_EQ (fx::titles.size(), 5u);
    EXPECT_EQ (fx::navigation.size(), 3u);
    EXPECT_EQ (fx::defaultOrder, (std::array<std::int32_t, 5> { 2, 3, 4, 0, 1 }));
}

TEST (EffectsTables, EveryExpectedIdIsTheIdOfItsControl)
{
    for (const auto& row : fx::controls)
    {
        // The row's control is an index into controlIds, so it is checked before it is used.
        // Comparing the id text catches a parameter table that has shifted, which would otherwise
        // bind knobs to the wrong parameters.
        ASSERT_LT (row.control, vornith::preview::controlIds.size()) << row.sourceRef;
        EXPECT_EQ (vornith::preview::controlIds[row.control], row.expectedId) << row.sourceRef;
    }
}

TEST (EffectsTables, OnlyTheModulationPedalsTimeAndDriveFollowTheFluxType)
{
    std::set<std::string> flux;
    for (std::size_t i = 0; i < fx::controls.size(); ++i)
        if (fx::controls[i].fluxOnly != 0)
            flux.insert (std::to_string (i) + " " + fx::controls[i].expectedId);
    EXPECT_EQ (flux, (std::set<std::string> { "12 mod.flux.time", "16 mod.flux.drive" }));
}

TEST (EffectsTables, IndicatorsShowTheActiveSwitchOfTheirPedal)
{
    const char* switches[] { "delay.active", "reverb.active", "sat.active", "lofi.active", "mod.active" };
    for (const auto& row : fx::indicators)
    {
        // The slot indexes the switches array, which is in effect id order, so its range is
        // asserted before the lookup.
        ASSERT_GE (row.slot, 0);
        ASSERT_LE (row.slot, 4);
        EXPECT_EQ (vornith::preview::controlIds[row.control], switches[row.slot]) << row.sourceRef;
    }
}

TEST (EffectsTables, EveryModuleRowLandsInsideItsModule)
{
    const auto inside = [] (fx::Frame frame, std::int32_t slot, const char* code)
    {
        // A row with a negative slot belongs to no module, so the module's limits do not apply to
        // it.
        if (slot < 0)
            return;
        const auto local = fx::moduleLocal (frame, slot);
        EXPECT_GE (local.x, 0) << code;
        EXPECT_GE (local.y, 0) << code;
        EXPECT_LE (local.x + local.w, fx::moduleWidth) << code;
        EXPECT_LE (local.y + local.h, fx::moduleHeight) << code;
    };
    for (const auto& row : fx::controls)   inside (row.frame, row.slot, row.sourceRef);
    for (const auto& row : fx::paint)      inside (row.frame, row.slot, row.sourceRef);
    for (const auto& row : fx::indicators) inside (row.frame, row.slot, row.sourceRef);
    for (const auto& row : fx::titles)     inside (row.frame, row.slot, row.sourceRef);
}

TEST (EffectsTables, TheSaturationTitleSitsAt19By32InItsModule)
{
    // Titles do not start with effect 0: the first row is saturation, slot 2. With that module at
    // 128, 129 on the board, a local 19, 32 stands for 147, 161 on the page.
    const auto& title = fx::titles[0];
    ASSERT_STREQ (title.text, "SATURATION");
    ASSERT_EQ (title.slot, 2);
    const auto local = fx::moduleLocal (title.frame, title.slot);
    EXPECT_EQ (local.x, 19);
    EXPECT_EQ (local.y, 32);
    EXPECT_EQ (local.w, 202);
    EXPECT_EQ (local.h, 29);
}

TEST (EffectsTables, APageRowKeepsItsFrame)
{
    // Tabs are children of the page itself, so with pageSlot no module origin is taken off and the
    // frame comes back as it is.
    const auto local = fx::moduleLocal (fx::navigation[1].frame, fx::pageSlot);
    EXPECT_EQ (local.x, 690);
    EXPECT_EQ (local.y, 10);
}

TEST (EffectsTables, EverySourceIdIsDistinct)
{
    std::set<std::string> ids;
    std::size_t rows = 0;
    // All six tables share one set, because the page looks up components from any of them by
    // source id alone. An id repeated across two tables would make that lookup ambiguous.
    const auto add = [&] (const char* id)
    {
        ++rows;
        EXPECT_TRUE (ids.insert (id).second) << id;
    };
    for (const auto& row : fx::controls)    add (row.sourceId);
    for (const auto& row : fx::paint)       add (row.sourceId);
    for (const auto& row : fx::indicators)  add (row.sourceId);
    for (const auto& row : fx::titles)      add (row.sourceId);
    for (const auto& row : fx::navigation)  add (row.sourceId);
    for (const auto& row : fx::railAliases) add (row.sourceId);
    EXPECT_EQ (ids.size(), rows);
}

TEST (EffectsTables, PedalFacesAreTheFivePanelsOfTheModules)
{
    std::set<std::int32_t> slots;
    // rfind with a start of 0 can match only at the beginning, so this is a prefix test. The
    // insert catches a second panel for a slot, and the comparison after the loop catches a slot
    // with none.
    for (const auto& row : fx::paint)
        if (row.slot >= 0 && std::string (row.sourceRef).rfind ("PN-", 0) == 0)
            EXPECT_TRUE (slots.insert (row.slot).second) << row.sourceRef;
    EXPECT_EQ (slots, (std::set<std::int32_t> { 0, 1, 2, 3, 4 }));
}

TEST (EffectsTables, TheTabsAskForTheirScreens)
{
    // The page tests click the tabs in table order and expect the screens in this same order. The
    // rows hold C strings, so the text is compared and not the pointers.
    EXPECT_STREQ (fx::navigation[0].text, "SYNTH");
    EXPECT_STREQ (fx::navigation[0].screenId, "ART-003");
    EXPECT_STREQ (fx::navigation[1].text, "FX");
    EXPECT_STREQ (fx::navigation[1].screenId, "ART-005");
    EXPECT_STREQ (fx::navigation[2].text, "MOD MATRIX");
    EXPECT_STREQ (fx::navigation[2].screenId, "ART-008");
}
} // namespace
