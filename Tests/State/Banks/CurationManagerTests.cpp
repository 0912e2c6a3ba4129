// Hiding and restoring presets through the manager: the curation file's
// read-modify-write, the rows' flags, and the sentences of every refusal.

#include "PresetRig.h"

#include "HelperProcess.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
// Starts each test with two user presets already on disk and a counter on the manager's change
// callback. The helpers look at the curation file directly, so a test can compare what was saved
// with what the manager reports for its rows.
class CurationManager : public testing::Test
{
protected:
    void SetUp() override
    {
        rig.writePreset ("Presets/User/BASS/Warm.quarmelopreset", "Warm", "BASS");
        rig.writePreset ("Presets/User/LEAD/Bright.quarmelopreset", "Bright", "LEAD");
        // The counter is attached to what start() returns, so changes leaves out anything
        // announced while starting.
        rig.start().onChange = [this] { ++changes; };
    }

    vornith::state::PresetManager& manager() { return *rig.manager; }
    juce::File curationFile() const { return rig.userFolder().getChildFile (".library-curation.json"); }
    // Parses the file again on each call instead of asking the manager. The file must already hold
    // a "hidden" array, because getArray() gives null for any other value and the loop
    // dereferences it.
    juce::StringArray hiddenInFile() const
    {
        juce::StringArray ids;
        const auto parsed = juce::JSON::parse (curationFile());

        for (const auto& id : *parsed["hidden"].getArray())
            ids.add (id.toString());

        return ids;
    }

    PresetLibraryRig rig;
    int changes = 0;
};

TEST_F (CurationManager, FirstHideCreatesTheFileAndFlagsTheRow)
{
    ASSERT_FALSE (curationFile().exists());
    const auto row = rig.rowNamed ("Warm");
    juce::String error;

    ASSERT_TRUE (manager().setPresetHidden (row, true, error)) << error;
    // The identity joins bank, category and name: Presets/User/BASS/Warm becomes user:BASS:Warm.
    EXPECT_EQ (hiddenInFile(), juce::StringArray ({ "user:BASS:Warm" }));
    EXPECT_TRUE (manager().getPreset (row).hidden);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (curationFile().loadFileAsString().containsChar ('\n')) << "written on several lines";
}

TEST_F (CurationManager, RepeatingAHideOrShowRewritesTheSameList)
{
    const auto row = rig.rowNamed ("Warm");
    juce::String error;
    ASSERT_TRUE (manager().setPresetHidden (row, true, error));
    const auto before = curationFile().loadFileAsString();

    EXPECT_TRUE (manager().setPresetHidden (row, true, error)) << error;
    // The whole text is compared, so a second identical hide may neither add a duplicate nor
    // change the layout.
    EXPECT_EQ (curationFile().loadFileAsString(), before);
    // Showing a preset that was not hidden counts as success and leaves the other identity in
    // place.
    EXPECT_TRUE (manager().setPresetHidden (rig.rowNamed ("Bright"), false, error)) << error;
    EXPECT_EQ (hiddenInFile(), juce::StringArray ({ "user:BASS:Warm" }));
}

TEST_F (CurationManager, RestoreAllKeepsOnlyTheFurtherIdentities)
{
    juce::String error;
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Warm"), true, error));

    // No row is named here. Warm drops out of the list and loses its flag, while the identity in
    // the last argument is what the file holds afterwards.
    ASSERT_TRUE (manager().writeCuration ({}, false, true, error, { "user:LEAD:Bright" })) << error;
    EXPECT_EQ (hiddenInFile(), juce::StringArray ({ "user:LEAD:Bright" }));
    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Warm")).hidden);

    ASSERT_TRUE (manager().restoreHiddenPresets (error)) << error;
    // The file stays behind with an empty array, which hiddenInFile() relies on.
    EXPECT_TRUE (hiddenInFile().isEmpty());
    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Bright")).hidden);
}

TEST_F (CurationManager, RowsOutsideTheCatalogueAreRefused)
{
    // These are the nearest invalid rows on either side, since valid rows run from 0 to the count
    // minus one.
    for (const auto row : { -1, manager().getNumPresets() })
    {
        juce::String error;
        EXPECT_FALSE (manager().setPresetHidden (row, true, error));
        EXPECT_EQ (error, "That preset no longer exists.");
    }

    EXPECT_FALSE (curationFile().exists());
}

TEST_F (CurationManager, AnUnreadableFileIsNeverOverwritten)
{
    // Each text is valid JSON with one fault: a version written as a fraction, an identity that is
    // a number, and an object where the list belongs.
    const std::vector<std::pair<const char*, const char*>> damaged {
        { R"({"version": 1.0, "hidden": []})", "The curation file is unreadable. It has been retained unchanged." },
        { R"({"version": 1, "hidden": [5]})", "The curation file contains an invalid preset identity." },
        { R"({"version": 1, "hidden": {}})", "The curation file is unreadable. It has been retained unchanged." },
    };

    for (const auto& [text, sentence] : damaged)
    {
        curationFile().replaceWithText (text);
        juce::String error;

        EXPECT_FALSE (manager().setPresetHidden (rig.rowNamed ("Warm"), true, error)) << text;
        EXPECT_EQ (error, sentence);
        EXPECT_EQ (curationFile().loadFileAsString(), text);
        // Reading alone refuses with the same sentence as the hide, so the fault is reported alike
        // whether or not a write was asked for.
        EXPECT_FALSE (manager().readCuration (error));
        EXPECT_EQ (error, sentence);
    }
}

TEST_F (CurationManager, AnotherInstancesHideSurvivesThisOne)
{
    // The other process writes after this manager has started, so the manager must read the file
    // again before adding to it; writing from memory would lose Bright.
    EXPECT_EQ (HelperProcess::run ({ "hide", rig.userFolder().getFullPathName(), "user:LEAD:Bright" }), "hidden");
    juce::String error;

    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Warm"), true, error)) << error;
    // Order matters in this comparison: the identity already in the file stays first and the new
    // one is appended.
    EXPECT_EQ (hiddenInFile(), juce::StringArray ({ "user:LEAD:Bright", "user:BASS:Warm" }));
    EXPECT_TRUE (manager().getPreset (rig.rowNamed ("Bright")).hidden);
}

TEST_F (CurationManager, AHeldCurationLockRefusesAfterItsWait)
{
    const ScratchFolder handshake;
    HelperProcess holder (HelperProcess::holdArguments ("hold-curation", rig.userFolder(), handshake.folder()));
    // The hide may start only once the helper reports that it holds the lock; otherwise the
    // manager could get there first and succeed.
    ASSERT_TRUE (holder.isHolding());
    juce::String error;

    EXPECT_FALSE (manager().setPresetHidden (rig.rowNamed ("Warm"), true, error));
    EXPECT_EQ (error, "Another instance is updating this preset library. Try again.");
    EXPECT_FALSE (curationFile().exists());
}
} // namespace
} // namespace quarmelo::test
