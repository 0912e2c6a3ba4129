// "quarmelo-host content inspect" reviews a source on the QUARMELO_* folders
// and prints its plan; a refusal exits 1 with the review's sentence; either
// way the review's staging folder is gone when the command returns.

#include "GeneratedSkinRoot.h"
#include "HostCommand.h"
#include "SkinFixture.h"
#include "TestFolders.h"
#include "State/Files/Sha256Hex.h"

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

// Hashes the file's raw bytes; the plan's expected ids and item lines are built from this value.
juce::String sha256Of (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return vornith::state::sha256Hex (bytes);
}

// Gives each test a scratch folder holding one mono WAV, with the preset folder variables pointing
// inside it. The default initialiser of wav runs before the constructor body, so the body can
// already write to that path.
class ContentHost : public ::testing::Test
{
protected:
    ContentHost()
        : user ("QUARMELO_PRESET_USER_FOLDER", scratch.child ("Presets/User").getFullPathName().toRawUTF8()),
          factory ("QUARMELO_PRESET_FACTORY_FOLDER", scratch.child ("Factory").getFullPathName().toRawUTF8())
    {
        scratch.child ("Presets/User").createDirectory();
        juce::AudioBuffer<float> buffer (1, 4096);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

        // JUCE opens an existing file for appending, so an old file would keep its bytes in front
        // of the new ones.
        wav.deleteFile();
        // The writer takes over the released stream. Its destructor at the end of the constructor
        // completes the file, so tests read a finished WAV.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            wav.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    // Names of the review folders still on disk. The list is also empty when the content folder
    // was never created.
    juce::StringArray staging() const
    {
        juce::StringArray found;

        for (const auto& entry : scratch.child ("Presets/QUARMELO Content")
                                     .findChildFiles (juce::File::findFilesAndDirectories, false, ".inspect-*"))
            found.add (entry.getFileName());

        return found;
    }

    // Must stay the first member: the variables and the WAV path are built from it, and it is
    // destroyed after them.
    ScratchFolder scratch;
    ScopedEnvironment user, factory;
    juce::File wav = scratch.child ("Glass Hit.wav");
};

TEST_F (ContentHost, APlanIsPrinted)
{
    const auto sha = sha256Of (wav);
    const auto outcome = host ({ "content", "inspect", wav.getFullPathName(), "--audio=wavetable" });

    EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
    const auto lines = juce::StringArray::fromLines (outcome.output);
    EXPECT_TRUE (lines.contains ("id import-" + sha));
    EXPECT_TRUE (lines.contains ("version 1"));
    EXPECT_TRUE (lines.contains ("name Glass Hit"));
    // contains() matches whole lines, so the closing tab counts: the line ends with an empty
    // field.
    EXPECT_TRUE (lines.contains ("item\twavetable\ttable-" + sha + "\tGlass Hit\t" + sha + "\t"));
    EXPECT_TRUE (lines.contains ("notice Wavetables: 2048 samples per frame; DC removed; shared peak normalization to 0.98."));
    EXPECT_TRUE (lines.contains ("bytes " + juce::String (wav.getSize())));
    EXPECT_TRUE (staging().isEmpty());

    // The same bytes named as a one-shot change only the kind word and the id prefix, from table-
    // to sample-.
    const auto oneShot = host ({ "content", "inspect", wav.getFullPathName(), "--audio=oneshot" });
    EXPECT_TRUE (juce::StringArray::fromLines (oneShot.output).contains ("item\toneshot\tsample-" + sha + "\tGlass Hit\t" + sha + "\t"));
}

TEST_F (ContentHost, ARefusalExitsWithItsSentence)
{
    // Without --audio a loose WAV could be either kind, so the review refuses it instead of
    // choosing.
    const auto outcome = host ({ "content", "inspect", wav.getFullPathName() });
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.output, "AUDIO_KIND_REQUIRED: Choose whether unlabelled audio is a One-shot or Wavetable. Use "
                               "library.json for mixed audio types.");
    EXPECT_TRUE (staging().isEmpty());

    const auto missing = host ({ "content", "inspect", scratch.child ("nothing.zip").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (missing.output, "The import file is empty or exceeds 1152 MiB.");

    // An unknown --audio word exits 2, which tells a wrong command line from a refused source,
    // which exits 1.
    EXPECT_EQ (host ({ "content", "inspect", wav.getFullPathName(), "--audio=sample" }).exitCode, 2);
}

TEST_F (ContentHost, ASkinIsCheckedAgainstTheBuiltInLayout)
{
    const GeneratedSkinRoot root (scratch.child ("Skins"));
    // Set before the host is started, so that both inspections below run against the generated
    // skins.
    const ScopedEnvironment skinRoot ("QUARMELO_SKIN_ROOT", root.root.getFullPathName().toRawUTF8());

    // Artwork drawn to another layout is refused.
    SkinFixture().writeTo (scratch.child ("Skin"));
    const auto outcome = host ({ "content", "inspect", scratch.child ("Skin").getFullPathName() });
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.output, "Expansion main layout differs from the supported contract");
    EXPECT_TRUE (staging().isEmpty());

    // Built from the same generated root, so its layout fits. Its acceptance shows that the
    // refusal above came from the layout and not from the setup.
    const GeneratedExpansion fitting (root);
    fitting.writeTo (scratch.child ("Fitting"));
    const auto accepted = host ({ "content", "inspect", scratch.child ("Fitting").getFullPathName() });
    EXPECT_EQ (accepted.exitCode, 0) << accepted.output;
    EXPECT_TRUE (accepted.output.contains ("expansion.generated")) << accepted.output;
    EXPECT_TRUE (staging().isEmpty());
}
} // namespace
} // namespace quarmelo::test
