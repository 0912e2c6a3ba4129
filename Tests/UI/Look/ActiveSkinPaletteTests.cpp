// The skin colours in force before any skin is mounted, and the built-in
// skins' identifiers.

#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/Skin/SkinId.h"

#include <gtest/gtest.h>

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
    otherVisualiser.visualizer = juce::Colour (0xFF405061u);

    struct Step
    {
        const char* what;
        SkinPalette palette;
        bool fromExpansion;
        bool changes;
    };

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
        EXPECT_EQ (ActiveSkinPalette::store (step.palette, step.fromExpansion), step.changes);
        EXPECT_TRUE (ActiveSkinPalette::storage().palette == step.palette);
        EXPECT_EQ (ActiveSkinPalette::storage().fromExpansion, step.fromExpansion);
    }
}

TEST (SkinId, BuiltInSkinsAndTheirIdentifiers)
{
    using vornith::skin::SkinId;
    ASSERT_EQ (vornith::skin::availableSkins.size(), 3u);
    EXPECT_EQ (vornith::skin::availableSkins[0], SkinId::silverConsole);
    EXPECT_EQ (vornith::skin::availableSkins[1], SkinId::emberWalnut);
    EXPECT_EQ (vornith::skin::availableSkins[2], SkinId::blackConsole);

    EXPECT_STREQ (vornith::skin::skinIdentifier (SkinId::silverConsole), "silver-console");
    EXPECT_STREQ (vornith::skin::skinIdentifier (SkinId::emberWalnut), "ember-walnut");
    EXPECT_STREQ (vornith::skin::skinIdentifier (SkinId::blackConsole), "black-console");
    EXPECT_STREQ (vornith::skin::skinIdentifier (static_cast<SkinId> (7)), "silver-console");
    EXPECT_STREQ (vornith::skin::skinIdentifier (static_cast<SkinId> (-1)), "silver-console");
}
