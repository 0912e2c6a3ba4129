// The skin colours in force before any skin is mounted, and the built-in
// skins' identifiers.

#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/Skin/SkinId.h"

#include <gtest/gtest.h>

// The palette slot is static and shared by the whole test program, so this test needs it untouched
// or put back to the defaults. The next test ends on the defaults and the reload test ends on a
// built-in skin, which keeps this check valid if tests are repeated in one process.
TEST (ActiveSkinPalette, HoldsTheDefaultsBeforeAnySkinIsMounted)
{
    const auto& slot = vornith::skin::ActiveSkinPalette::storage();
    EXPECT_FALSE (slot.fromExpansion);
    EXPECT_EQ (slot.palette.ink, juce::Colour (0xFFEEE9DBu));
    EXPECT_EQ (slot.palette.buttonFill, juce::Colour (0xFF242B2Bu));
    EXPECT_EQ (slot.palette.buttonOnFill, juce::Colour (0xFF737E74u));
    EXPECT_EQ (slot.palette.menuAccent, juce::Colour (0xFFEF8E84u));
    EXPECT_EQ (slot.palette.navigationInk, juce::Colour (0xFFF1EADBu));
    EXPECT_FALSE (slot.palette.visualizer.has_value());
}

TEST (ActiveSkinPalette, StoresOnlyWhatDiffersFromWhatItHolds)
{
    using vornith::skin::ActiveSkinPalette;
    using vornith::skin::native::SkinPalette;

    SkinPalette expansion;
    expansion.accent = juce::Colour (0xFF102030u);

    SkinPalette withVisualiser = expansion;
    withVisualiser.visualizer = juce::Colour (0xFF405060u);

    SkinPalette otherVisualiser = withVisualiser;
    // Only the last blue step differs, 0x61 against 0x60, so a comparison that merely asks whether
    // a visualiser colour is present would miss the change.
    otherVisualiser.visualizer = juce::Colour (0xFF405061u);

    struct Step
    {
        const char* what;
        SkinPalette palette;
        bool fromExpansion;
        bool changes;
    };

    // Each row starts from what the row before it stored, so rows cannot be reordered alone. The
    // fourth keeps the colours and flips only the origin flag, which must still count as a change.
    const Step steps[] {
        { "the built-in defaults again", SkinPalette(), false, false },
        { "an expansion's colours", expansion, true, true },
        { "the same expansion reloaded", expansion, true, false },
        { "the same colours as a built-in skin", expansion, false, true },
        { "a visualiser colour appears", withVisualiser, false, true },
        { "the same visualiser colour", withVisualiser, false, false },
        { "another visualiser colour", otherVisualiser, false, true },
        { "the visualiser colour goes", expansion, false, true },
        { "back to the built-in defaults", SkinPalette(), false, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // The return value is checked before the slot, which must hold the requested palette and
        // origin even when the call reports no change.
        EXPECT_EQ (ActiveSkinPalette::store (step.palette, step.fromExpansion), step.changes);
        EXPECT_TRUE (ActiveSkinPalette::storage().palette == step.palette);
        EXPECT_EQ (ActiveSkinPalette::storage().fromExpansion, step.fromExpansion);
    }
}

TEST (ActiveSkinPalette, ReloadsRepaintOnlyForNewColoursAndAFailureKeepsThem)
{
    using vornith::skin::ActiveSkinPalette;
    using vornith::skin::native::SkinPalette;

    // Puts the shared slot in a known state, because the first reload below expects no repaint at
    // all.
    ActiveSkinPalette::store (SkinPalette(), false);
    // Six digits give an opaque colour. With eight, the last pair is the alpha: "#40506080"
    // becomes 0x80405060 in JUCE's alpha-first order.
    const auto expansion = SkinPalette::parse (juce::JSON::parse (R"({"accent": "#102030", "visualizer": "#40506080"})"));
    ASSERT_EQ (expansion.accent, juce::Colour (0xFF102030u));
    ASSERT_EQ (expansion.visualizer, juce::Colour (0x80405060u));
    int repaints = 0;
    const auto repaint = [&repaints] { ++repaints; };

    struct Reload
    {
        const char* what;
        bool failed;
        std::optional<SkinPalette> expansionPalette;
        int repaintsAfter;
        bool fromExpansionAfter;
    };

    // The repaint figures are running totals: 0, 1, 1, 1, 1, 2. The fifth row passes a palette
    // together with the failure flag, and the expansion's colours must survive it. A missing
    // palette without failure means a return to the defaults.
    const Reload reloads[] {
        { "a built-in skin while the defaults are in force", false, std::nullopt, 0, false },
        { "an expansion", false, expansion, 1, true },
        { "the same expansion again", false, expansion, 1, true },
        { "a reload that fails", true, std::nullopt, 1, true },
        { "a failed reload towards another expansion", true, SkinPalette(), 1, true },
        { "back to a built-in skin", false, std::nullopt, 2, false },
    };

    for (const auto& reload : reloads)
    {
        SCOPED_TRACE (reload.what);
        ActiveSkinPalette::completeReload (reload.failed, reload.expansionPalette, repaint);
        EXPECT_EQ (repaints, reload.repaintsAfter);
        EXPECT_EQ (ActiveSkinPalette::storage().fromExpansion, reload.fromExpansionAfter);
        EXPECT_TRUE (ActiveSkinPalette::storage().palette == (reload.fromExpansionAfter ? expansion : SkinPalette()));
    }
}

TEST (SkinId, BuiltInSkinsAndTheirIdentifiers)
{
    using vornith::skin::SkinId;
    // Stops here on a wrong count, since the lines below index the list directly.
    ASSERT_EQ (vornith::skin::availableSkins.size(), 3u);
    EXPECT_EQ (vornith::skin::availableSkins[0], SkinId::silverConsole);
    EXPECT_EQ (vornith::skin::availableSkins[1], SkinId::emberWalnut);
    EXPECT_EQ (vornith::skin::availableSkins[2], SkinId::blackConsole);

    EXPECT_STREQ (vornith::skin::skinIdentifier (SkinId::silverConsole), "silver-console");
    EXPECT_STREQ (vornith::skin::skinIdentifier (SkinId::emberWalnut), "ember-walnut");
    EXPECT_STREQ (vornith::skin::skinIdentifier (SkinId::blackConsole), "black-console");
    // Neither 7 nor -1 is a built-in skin, and both fall back to the first skin's identifier.
    EXPECT_STREQ (vornith::skin::skinIdentifier (static_cast<SkinId> (7)), "silver-console");
    EXPECT_STREQ (vornith::skin::skinIdentifier (static_cast<SkinId> (-1)), "silver-console");
}
