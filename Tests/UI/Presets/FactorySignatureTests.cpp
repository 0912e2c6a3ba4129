// The installed factory library holds every signature preset and fills the
// three named banks the browser always shows.

#include "PresetCatalogueFixture.h"

#include "State/Presets/SignaturePresets.h"
#include "UI/Presets/PresetBrowserRows.h"

#include <gtest/gtest.h>

namespace
{
// Both tests hold the library listed by the fixture's manager against expected signature data: one
// walks the catalogue row by row, the other goes through the browser's row functions. The class
// adds nothing to the fixture and publishes no rows of its own.
class FactorySignatures : public quarmelo::test::PresetCatalogueFixture
{
};

TEST_F (FactorySignatures, EverySignaturePresetIsAFactoryRowWithItsExactTexts)
{
    for (const auto& signature : vornith::state::signaturePresets)
    {
        // Counting instead of stopping at the first hit makes a preset listed twice fail as well
        // as a missing one.
        int matches = 0;

        for (int row = 0; row < manager().getNumPresets(); ++row)
        {
            const auto entry = manager().getPreset (row);

            if (entry.factory && entry.name == signature.name && entry.author == signature.author
                && entry.bank == signature.bank)
                ++matches;
        }

        EXPECT_EQ (matches, 1) << signature.name;
    }

    vornith::ui::PresetBrowserState signatureView;
    signatureView.view = vornith::ui::presetViews::signature;
    // An extra row in the signature view fails here even though every expected preset was found
    // above.
    EXPECT_EQ (vornith::ui::presetBrowserRows (manager(), *favourites, signatureView).size(),
               vornith::state::signaturePresets.size());
}

TEST_F (FactorySignatures, TheNamedBanksAreFilledAndTheDefaultOrderStartsWithSignatures)
{
    vornith::ui::PresetBrowserState banks;
    banks.view = vornith::ui::presetViews::banks;
    juce::StringArray groups;

    // The comparison below allows one row per bank, in that order: a second row from a bank would
    // add its name again and fail.
    for (const auto row : vornith::ui::presetBrowserRows (manager(), *favourites, banks))
        groups.add (manager().getPreset (row).bank);

    EXPECT_EQ (groups, juce::StringArray ({ "Classic Analog", "Contemporary", "Experimental" }));

    const auto order = vornith::ui::signatureFirstPresetOrder (
        manager(), vornith::ui::presetBrowserRows (manager(), *favourites, {}));
    ASSERT_FALSE (order.empty());
    EXPECT_EQ (manager().getPreset (order.front()).name, "ARPS - MATRIARCHQIRV");
    EXPECT_EQ (manager().getPreset (order.back()).name, "INIT - POLY");
}
} // namespace
