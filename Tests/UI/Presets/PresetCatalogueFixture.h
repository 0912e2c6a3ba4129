/*
 * Supplies a catalogue by hand where a scan would normally fill it. The constructor points two
 * environment variables at settings files in the rig's scratch folder, SetUp() starts the rig and
 * opens the favourites file, and publish() then puts the test's rows in place of what the manager
 * held. hide() and star() refer to a row by its position in that published list.
 */
#pragma once

// A preset manager whose catalogue is exactly the rows a test lists, each
// backed by a real preset file so loading works, with favourites and sort
// files in the test's own folder.

#include "PresetRig.h"
#include "TestFolders.h"

#include "UI/Presets/PresetBrowserSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quarmelo::test
{
// The field order is the aggregate initialisation order, so a row may stop after type and still be
// a non-factory "LEAD" preset without a description.
struct CatalogueRow
{
    juce::String name;
    juce::String bank;
    juce::String author;
    juce::String type;
    juce::String category = "LEAD";
    bool factory = false;
    juce::String description = {};
};

class PresetCatalogueFixture : public ::testing::Test
{
protected:
    PresetCatalogueFixture()
        : favouritesVariable ("QUARMELO_FAVORITES_SETTINGS_FILE",
                              rig.scratch.child ("Settings/Favourites.settings").getFullPathName().toRawUTF8()),
          sortVariable ("QUARMELO_BROWSER_SETTINGS_FILE",
                        rig.scratch.child ("Settings/Sort.settings").getFullPathName().toRawUTF8())
    {
    }

    void SetUp() override
    {
        rig.start();
        favourites = std::make_unique<juce::PropertiesFile> (favouritesFile(),
                                                             vornith::ui::PresetFavourites::settingsOptions());
    }

    juce::File favouritesFile() const { return rig.scratch.child ("Settings/Favourites.settings"); }

    /** Replaces the catalogue with these rows, in this order; identities are
        "row-<n>". */
    void publish (const std::vector<CatalogueRow>& rows)
    {
        std::vector<vornith::state::PresetManager::Source> sources;

        for (size_t n = 0; n < rows.size(); ++n)
        {
            const auto& row = rows[n];
            vornith::state::PresetManager::Source source;
            source.name = row.name;
            source.bank = row.bank;
            source.author = row.author;
            source.type = row.type;
            source.category = row.category;
            source.description = row.description;
            source.factory = row.factory;
            source.identity = "row-" + juce::String ((int) n);
            source.index = (int) n;
            // Position 3 gives identity "row-3", index 3 and file "Rows/3.quarmelopreset" with 503
            // as last argument, so no two rows share a file. The "LEAD" here is fixed and does not
            // follow row.category.
            source.file = rig.writePreset ("Rows/" + juce::String ((int) n) + ".quarmelopreset", row.name,
                                           "LEAD", {}, 500.0f + (float) n)
                              .getFullPathName();
            sources.push_back (source);
        }

        manager().publishCatalog (std::move (sources));
    }

    void hide (int row)
    {
        juce::String error;
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE (manager().setPresetHidden (row, true, error)) << error;
    }

    void star (int row, bool on = true)
    {
        ASSERT_TRUE (vornith::ui::PresetFavourites::setFavourite (*favourites, "row-" + juce::String (row), on));
    }

    vornith::state::PresetManager& manager() { return *rig.manager; }

    // Declared first because the two variables build their paths from rig.scratch. Destruction
    // runs backwards, so the favourites file closes while the rig still exists.
    PresetLibraryRig rig;
    ScopedEnvironment favouritesVariable, sortVariable;
    std::unique_ptr<juce::PropertiesFile> favourites;
};
} // namespace quarmelo::test
