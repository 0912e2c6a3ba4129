// quarmelo-host's preset and bank commands run the instrument's library on
// the QUARMELO_* folders: a saved bank goes out, is deleted into recovery and
// comes back as the very same files; refusals exit 1 with their sentence.

#include "Midi/Arpeggiator.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/ShapeCodec.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
struct Outcome
{
    int exitCode = -1;
    juce::String output;
};

Outcome host (juce::StringArray arguments)
{
    arguments.insert (0, QUARMELO_HOST);
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    Outcome outcome;
    outcome.output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (60000);
    outcome.exitCode = (int) process.getExitCode();
    return outcome;
}

class BankHost : public testing::Test
{
protected:
    juce::File user() const { return scratch.child ("Presets/User"); }

    void writePreset (const juce::String& name, const juce::String& category, float cutoff) const
    {
        vornith::state::PresetFileContent content;
        content.rackOrder = "2,3,4,0,1";
        content.editableShapes = vornith::state::encodeEditableShapes ({});
        content.macroNames = vornith::state::encodeMacroNames (vornith::state::defaultMacroNames());
        content.arpeggiator = vornith::midi::Arpeggiator::saveState ({});
        content.name = name;
        content.category = category;
        content.bank = "Mine";

        for (int i = 0; i < vornith::state::parameterCount; ++i)
            content.values[(size_t) i] = vornith::state::parameterDefaults[(size_t) i];

        content.values[28] = cutoff;
        user().getChildFile ("Mine/" + category + "/" + name + ".quarmelopreset").create();
        user().getChildFile ("Mine/" + category + "/" + name + ".quarmelopreset")
            .replaceWithText (vornith::state::presetText (*vornith::state::makePresetElement (content)), false, false, "\n");
    }

    ScratchFolder scratch;
    ScopedEnvironment userVariable { "QUARMELO_PRESET_USER_FOLDER", user().getFullPathName().toRawUTF8() };
    ScopedEnvironment factoryVariable { "QUARMELO_PRESET_FACTORY_FOLDER", scratch.child ("NoFactory").getFullPathName().toRawUTF8() };
    ScopedEnvironment stateVariable { "QUARMELO_DEFAULT_STATE_FILE", scratch.child ("none.bin").getFullPathName().toRawUTF8() };
};

TEST_F (BankHost, ABankGoesOutIsDeletedAndComesBackTheSame)
{
    writePreset ("Warm", "BASS", 400.0f);
    writePreset ("Bright", "LEAD", 5000.0f);
    const auto warm = user().getChildFile ("Mine/BASS/Warm.quarmelopreset").loadFileAsString();
    const auto archive = scratch.child ("Mine.quarmelobank");

    const auto listed = host ({ "presets", "list", "--bank=Mine" });
    EXPECT_EQ (listed.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (listed.output).size(), 2) << listed.output;

    EXPECT_EQ (host ({ "bank", "export", "--out=" + archive.getFullPathName(), "--bank=Mine" }).exitCode, 0);
    EXPECT_TRUE (archive.existsAsFile());

    const auto planned = host ({ "bank", "delete", "Mine" });
    EXPECT_EQ (planned.exitCode, 0);
    EXPECT_TRUE (planned.output.contains ("presets 2")) << planned.output;
    EXPECT_TRUE (user().getChildFile ("Mine").isDirectory()) << "a plan alone deletes nothing";

    EXPECT_EQ (host ({ "bank", "delete", "Mine", "--yes" }).exitCode, 0);
    EXPECT_FALSE (user().getChildFile ("Mine").exists());
    EXPECT_TRUE (user().getSiblingFile ("Deleted QUARMELO Banks").isDirectory());

    const auto imported = host ({ "bank", "import", archive.getFullPathName() });
    EXPECT_EQ (imported.exitCode, 0) << imported.output;
    EXPECT_EQ (user().getChildFile ("Mine/BASS/0000.quarmelopreset").loadFileAsString(), warm)
        << "a bank of its own name comes back byte for byte";

    const auto again = host ({ "bank", "import", archive.getFullPathName() });
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_EQ (again.output, "A user preset named 'Warm' already exists in BASS. Rename it before importing this bank.");
}

TEST_F (BankHost, RefusalsExitWithTheirSentence)
{
    const auto missing = host ({ "bank", "delete", "Nobody", "--yes" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (missing.output, "That user bank no longer exists.");

    const auto empty = host ({ "bank", "export", "--out=" + scratch.child ("x.quarmelobank").getFullPathName(), "--user=Nothing" });
    EXPECT_EQ (empty.exitCode, 1);
    EXPECT_EQ (empty.output, "No visible presets are available for this export.");
}
} // namespace
} // namespace quarmelo::test
