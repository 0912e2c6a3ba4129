// quarmelo-host's preset and bank commands run the instrument's library on
// the QUARMELO_* folders: a saved bank goes out, is deleted into recovery and
// comes back as the very same files, whose presets load as the originals did
// and whose saved state renders through the bundle sample for sample;
// refusals exit 1 with their sentence.

#include "Midi/Arpeggiator.h"
#include "Plugin/PluginProcessor.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/ShapeCodec.h"

#include "../../State/Presets/DefaultPresetContent.h"
#include "HostStateRender.h"
#include "TestFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
HostOutcome host (const juce::StringArray& arguments)
{
    return runHost (QUARMELO_HOST, arguments);
}

/** What an instrument holds after one preset was loaded into it. */
struct LoadedPreset
{
    // Normalised values in the order of getParameters, so two loads can be compared element by
    // element.
    std::vector<float> values;
    // Stays a default File when no preset matched or the load failed; the tests check for that
    // before they use it.
    juce::File state;
};

/** Loads the named preset of the bank into a fresh instrument, as a user picks
    it in the browser, and saves the host state the instrument then gives. */
LoadedPreset loadAndSave (const juce::String& bank, const juce::String& name, const juce::File& stateFile)
{
    // Declared before the processor so that it is destroyed after it: the processor needs JUCE's
    // message thread for as long as it lives.
    const juce::ScopedJuceInitialiser_GUI juce;
    VornithAudioProcessor processor;
    auto& manager = processor.getPresetManager();
    // The row numbers below refer to the list as it stands after this rescan, so it has to come
    // before the loop.
    manager.rescan();
    LoadedPreset loaded;

    for (int row = 0; row < manager.getNumPresets(); ++row)
    {
        const auto entry = manager.getPreset (row);

        // Matched by bank and preset name, not by file name, because an import renames the files:
        // Warm.quarmelopreset comes back as 0000.quarmelopreset.
        if (entry.bank != bank || entry.name != name)
            continue;

        if (! manager.loadPreset (row))
            return loaded;

        for (auto* parameter : processor.getParameters())
            loaded.values.push_back (parameter->getValue());

        // The instrument's state as a VST3 host keeps it: the component state
        // inside the hosting layer's wrapper, which quarmelo-host reads back.
        juce::MemoryBlock component;
        processor.getStateInformation (component);
        const auto state = wrapped (component);
        stateFile.replaceWithData (state.getData(), state.getSize());
        loaded.state = stateFile;
        break;
    }

    return loaded;
}

// Gives each test its own preset library in a scratch folder. The three variables steer both the
// processor created in this process and the quarmelo-host runs, so both sides work on the same
// files.
class BankHost : public testing::Test
{
protected:
    juce::File user() const { return scratch.child ("Presets/User"); }

    /** Renders the built-in chord progression through the bundle from a saved state. */
    std::vector<float> render (const juce::File& state) const
    {
        // A failed run is reported but does not end the test, so a caller must check that the
        // samples are not empty before comparing them.
        const auto rendered = renderState (QUARMELO_HOST, QUARMELO_TEST_BUNDLE, state);
        EXPECT_EQ (rendered.outcome.exitCode, 0) << rendered.outcome.output;
        return rendered.samples;
    }

    void writePreset (const juce::String& name, const juce::String& category, float cutoff, float output = 1.0f) const
    {
        // The two values are set by position: 28 takes the cutoff and 48 the output. These indexes
        // have to follow if the order of the preset values changes.
        auto content = defaultPresetContent (name, category, "Mine");
        content.values[28] = cutoff;
        content.values[48] = output;
        // Creating the file first also makes the missing bank and category folders, such as
        // Mine/BASS.
        user().getChildFile ("Mine/" + category + "/" + name + ".quarmelopreset").create();
        user().getChildFile ("Mine/" + category + "/" + name + ".quarmelopreset")
            .replaceWithText (vornith::state::presetText (*vornith::state::makePresetElement (content)), false, false, "\n");
    }

    // Must stay above the variables: members are initialised in order of declaration, and their
    // paths are built from this folder. It is also destroyed last, after the environment has been
    // restored.
    ScratchFolder scratch;
    ScopedEnvironment userVariable { "QUARMELO_PRESET_USER_FOLDER", user().getFullPathName().toRawUTF8() };
    ScopedEnvironment factoryVariable { "QUARMELO_PRESET_FACTORY_FOLDER", scratch.child ("NoFactory").getFullPathName().toRawUTF8() };
    ScopedEnvironment stateVariable { "QUARMELO_DEFAULT_STATE_FILE", scratch.child ("none.bin").getFullPathName().toRawUTF8() };
};

// The steps build on each other: the export needs the written bank, the import needs the archive
// and an emptied library, and the last import needs the presets that the first one brought back.
TEST_F (BankHost, ABankGoesOutIsDeletedAndComesBackTheSame)
{
    writePreset ("Warm", "BASS", 400.0f);
    writePreset ("Bright", "LEAD", 5000.0f);
    // Read before the delete, as the reference for the imported file.
    const auto warm = user().getChildFile ("Mine/BASS/Warm.quarmelopreset").loadFileAsString();
    const auto archive = scratch.child ("Mine.quarmelobank");

    const auto listed = host ({ "presets", "list", "--bank=Mine" });
    EXPECT_EQ (listed.exitCode, 0);
    // The list prints one line per preset, so two presets give two lines.
    EXPECT_EQ (juce::StringArray::fromLines (listed.output).size(), 2) << listed.output;

    EXPECT_EQ (host ({ "bank", "export", "--out=" + archive.getFullPathName(), "--bank=Mine" }).exitCode, 0);
    EXPECT_TRUE (archive.existsAsFile());

    const auto planned = host ({ "bank", "delete", "Mine" });
    EXPECT_EQ (planned.exitCode, 0);
    EXPECT_TRUE (planned.output.contains ("presets 2")) << planned.output;
    EXPECT_TRUE (user().getChildFile ("Mine").isDirectory()) << "a plan alone deletes nothing";

    EXPECT_EQ (host ({ "bank", "delete", "Mine", "--yes" }).exitCode, 0);
    EXPECT_FALSE (user().getChildFile ("Mine").exists());
    // The recovery folder lies beside the user folder, at Presets/Deleted QUARMELO Banks, and so
    // outside the library that is scanned for banks.
    EXPECT_TRUE (user().getSiblingFile ("Deleted QUARMELO Banks").isDirectory());

    const auto imported = host ({ "bank", "import", archive.getFullPathName() });
    EXPECT_EQ (imported.exitCode, 0) << imported.output;
    EXPECT_EQ (user().getChildFile ("Mine/BASS/0000.quarmelopreset").loadFileAsString(), warm)
        << "a bank of its own name comes back byte for byte";

    // Warm is back in BASS by now, so the same archive collides with it and the whole import is
    // refused.
    const auto again = host ({ "bank", "import", archive.getFullPathName() });
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_EQ (again.output, "A user preset named 'Warm' already exists in BASS. Rename it before importing this bank.");
}

// Compares a preset before and after the round trip in two ways: by its parameter values in a
// fresh processor, and by the audio the bundle renders from the saved state.
TEST_F (BankHost, ReimportedPresetsLoadAndRenderAsTheOriginals)
{
    writePreset ("Warm", "BASS", 400.0f, 0.8f);
    writePreset ("Bright", "LEAD", 5000.0f, 0.4f);
    // Both states are saved before the bank is deleted. They lie in the scratch folder itself,
    // outside Presets/User, so they outlive the delete and can be rendered at the end.
    const auto original = loadAndSave ("Mine", "Warm", scratch.child ("original.state"));
    const auto other = loadAndSave ("Mine", "Bright", scratch.child ("other.state"));
    ASSERT_NE (original.state, juce::File()) << "the saved preset did not load";
    ASSERT_NE (other.state, juce::File());
    // If both presets loaded with equal values, the comparison after the import could not show
    // that the right one came back.
    ASSERT_NE (other.values, original.values);

    const auto archive = scratch.child ("Mine.quarmelobank");
    ASSERT_EQ (host ({ "bank", "export", "--out=" + archive.getFullPathName(), "--bank=Mine" }).exitCode, 0);
    ASSERT_EQ (host ({ "bank", "delete", "Mine", "--yes" }).exitCode, 0);
    ASSERT_FALSE (user().getChildFile ("Mine").exists());
    const auto imported = host ({ "bank", "import", archive.getFullPathName() });
    ASSERT_EQ (imported.exitCode, 0) << imported.output;

    const auto reloaded = loadAndSave ("Mine", "Warm", scratch.child ("reimported.state"));
    ASSERT_NE (reloaded.state, juce::File()) << "the imported preset did not load";
    EXPECT_EQ (reloaded.values, original.values);

    const auto originalAudio = render (original.state);
    ASSERT_FALSE (originalAudio.empty());
    // Vector equality compares length and every sample exactly, with no tolerance.
    EXPECT_EQ (render (reloaded.state), originalAudio);
    EXPECT_NE (render (other.state), originalAudio) << "the renders must tell presets apart";
}

// Three files must be refused with exit code 1, a message naming the file and no WAV. The default
// sound must pass, although restoring it changes nothing that could be heard.
TEST_F (BankHost, RenderRefusesAStateTheInstrumentDoesNotTake)
{
    writePreset ("Warm", "BASS", 400.0f);
    juce::MemoryBlock preset, defaultSound;
    user().getChildFile ("Mine/BASS/Warm.quarmelopreset").loadFileAsData (preset);

    {
        // The inner scope ends the processor, and then JUCE, before the host program is run.
        const juce::ScopedJuceInitialiser_GUI juce;
        VornithAudioProcessor processor;
        processor.getStateInformation (defaultSound);
    }

    struct Case
    {
        const char* label;
        juce::MemoryBlock data;
        // An empty refusal marks a case that render must accept.
        juce::String refusal;
    };

    const juce::String notWrapped = "The data is not a plug-in state saved by a VST3 host.";
    const Case cases[] = {
        { "raw bytes", juce::MemoryBlock ("not a state", 11), notWrapped },
        { "a preset file", preset, notWrapped },
        { "a wrapper around unreadable bytes", wrapped (juce::MemoryBlock ("garbage", 7)),
          "The instrument did not accept the saved state." },
        { "the default sound, which leaves nothing to tell apart", wrapped (defaultSound), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto state = scratch.child ("case.state");
        const auto wav = scratch.child ("case.wav");
        state.replaceWithData (c.data.getData(), c.data.getSize());
        // The cases share one output path, so a WAV left by an earlier case would break the check
        // that a refused state writes none.
        wav.deleteFile();

        const auto outcome = host ({ "render", "--bundle=" + juce::String (QUARMELO_TEST_BUNDLE),
                                     "--load-state=" + state.getFullPathName(), "--out=" + wav.getFullPathName(),
                                     "--rate=48000", "--block=512" });

        if (c.refusal.isEmpty())
        {
            EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
            EXPECT_TRUE (wav.existsAsFile());
            continue;
        }

        EXPECT_EQ (outcome.exitCode, 1) << outcome.output;
        EXPECT_TRUE (outcome.output.contains ("quarmelo-host: Cannot restore the state in " + state.getFullPathName()
                                              + ": " + c.refusal))
            << outcome.output;
        EXPECT_FALSE (outcome.output.contains ("Restored state")) << outcome.output;
        EXPECT_FALSE (wav.exists()) << "nothing is rendered from the default sound";
    }
}

// The whole output is compared, not just searched, so any extra line printed beside the sentence
// fails the test.
TEST_F (BankHost, RefusalsExitWithTheirSentence)
{
    const auto missing = host ({ "bank", "delete", "Nobody", "--yes" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (missing.output, "That user bank no longer exists.");

    // This test writes no presets, so the export finds nothing to put into an archive.
    const auto empty = host ({ "bank", "export", "--out=" + scratch.child ("x.quarmelobank").getFullPathName(), "--user=Nothing" });
    EXPECT_EQ (empty.exitCode, 1);
    EXPECT_EQ (empty.output, "No visible presets are available for this export.");
}
} // namespace
} // namespace quarmelo::test
