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

TEST (ActiveSkinPalette, IsOneSlotThatKeepsWhatIsWritten)
{
    auto& slot = vornith::skin::ActiveSkinPalette::storage();
    const auto before = slot;

    slot.palette.accent = juce::Colour (0xFF102030u);
    slot.fromExpansion = true;
    EXPECT_EQ (vornith::skin::ActiveSkinPalette::storage().palette.accent, juce::Colour (0xFF102030u));
    EXPECT_TRUE (vornith::skin::ActiveSkinPalette::storage().fromExpansion);

    slot = before;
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
