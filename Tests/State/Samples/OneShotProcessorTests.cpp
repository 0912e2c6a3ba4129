// One-shot lanes through the processor: the factory library from listing to
// sound, lane edits as single steps of the processor's own edit history, the
// playheads the editor draws and the round-robin slots kept across a new set.

#include "EditHistoryInspector.h"
#include "LaneTestSupport.h"

#include "Plugin/PluginProcessor.h"
#include "State/Samples/FactoryOneShots.h"
#include "State/UserDefaultState.h"

#include "Recipes.h"
#include "WaveFile.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace
{
using namespace quarmelo::test::samples;
using vornith::dsp::oneshot::PlaybackSettings;
using vornith::state::factoryOneShots;
using vornith::state::EditHistoryInspector;

/** No user default sound and no factory folder of the person running the
    tests: every processor here starts from the built-in sound. */
class ProcessorSampleEnvironment final : public ::testing::Environment
{
public:
    // Runs before the first test. The path is only named, not created, and carries the process id,
    // so test runs side by side do not share it. The last argument of setenv replaces a value that
    // is already set.
    void SetUp() override
    {
        // Held in a member because the JUCE runtime has to outlive SetUp: processors built in the
        // tests need it until the last one is gone.
        runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("quarmelo-samples-no-default-" + juce::String ((int) ::getpid()))
                                 .getChildFile ("none.bin");
        ::setenv (vornith::state::UserDefaultState::environmentVariable, missing.getFullPathName().toRawUTF8(), 1);
    }
    // Shuts JUCE down while main still runs. GoogleTest owns this object and deletes it much
    // later, during static destruction.
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

// The initialiser does the work: it registers the environment before main starts the tests.
// GoogleTest takes ownership, so the pointer is not deleted or read here.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new ProcessorSampleEnvironment);

/** Points the factory one-shot folder somewhere for one test. */
class FactoryFolder
{
public:
    // Must be constructed before the processor asks for a factory sound. The variable belongs to
    // the whole process, so two of these may only overlap when nested, the inner one ending first.
    explicit FactoryFolder (const juce::File& root)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid afterwards.
        if (const char* previous = std::getenv ("QUARMELO_ONESHOT_LIBRARY"))
            kept = previous;
        ::setenv ("QUARMELO_ONESHOT_LIBRARY", root.getFullPathName().toRawUTF8(), 1);
    }
    ~FactoryFolder()
    {
        // An unset variable and an empty one are different states, so the optional decides between
        // writing the old value back and removing the variable.
        if (kept.has_value())
            ::setenv ("QUARMELO_ONESHOT_LIBRARY", kept->c_str(), 1);
        else
            ::unsetenv ("QUARMELO_ONESHOT_LIBRARY");
    }

private:
    std::optional<std::string> kept;
};

/** The factory file of a table row, synthesised as the installer does. */
juce::MemoryBlock factoryFileBytes (std::size_t row)
{
    // The same row is used here and in factoryOneShots, so both tables must keep the same order.
    // The second argument depends on the row alone (row 0 passes the constant itself), which keeps
    // the bytes, and so their digest, repeatable.
    const auto& recipe = quarmelo::factory::recipes()[row];
    return quarmelo::factory::waveFileBytes (quarmelo::factory::render (recipe, 0x51A7F00Dull + row), recipe.rootNote);
}

std::unique_ptr<VornithAudioProcessor> preparedProcessor()
{
    auto processor = std::make_unique<VornithAudioProcessor>();
    processor->prepareToPlay (48000.0, 256);
    return processor;
}

/** Moves finished lane edits into the history until the condition holds and
    no sample work is left. */
bool waitForLanes (VornithAudioProcessor& processor, const std::function<bool()>& done)
{
    // 4000 rounds with a 2 ms sleep allow at least 8 s. After that the result is false, which
    // callers turn into a failed assertion.
    for (int i = 0; i < 4000; ++i)
    {
        processor.syncOneShotHistory (false);
        // The caller's condition alone is not enough: a lane may already show its sample while
        // other work is still on its way, and undo steps counted then could still change.
        if (done() && ! processor.getEditHistory().isSampleWorkPending() && settle (processor.getOneShotState()))
        {
            // An edit can finish after the sync at the top of this round. Syncing once more puts
            // it into the history before the caller counts steps.
            processor.syncOneShotHistory (false);
            return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

// Gives the value in the parameter's own units, not 0 to 1, so a switch reads as 0 or 1 and tests
// compare it with 0.5. The id must exist, as the pointer is dereferenced unchecked.
float rawValue (VornithAudioProcessor& processor, const char* id)
{
    return processor.getParameterTree().getRawParameterValue (id)->load();
}

// The host call expects 0 to 1, so the plain value is converted first. Going through the host path
// also lets the change be recorded as an edit, which adds undo steps.
void setRaw (VornithAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Plays the events in the first block only and joins the output of all blocks. The MIDI buffer is
// taken by value, so the caller's copy is left alone when it is emptied.
juce::AudioBuffer<float> renderBlocks (VornithAudioProcessor& processor, juce::MidiBuffer midi, int blocks)
{
    juce::AudioBuffer<float> all (2, 256 * blocks);
    juce::AudioBuffer<float> block (2, 256);
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        processor.processBlock (block, midi);
        // Without this the same note-on would start a new voice in each block.
        midi.clear();
        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * 256, block, c, 0, 256);
    }
    return all;
}

// The cast picks JUCE's overload with velocity 0 to 127; the other takes a float from 0 to 1. No
// note-off is sent, so a key stays held across later renderBlocks calls.
juce::MidiBuffer noteOn (int key)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    return midi;
}

std::size_t undoSteps (VornithAudioProcessor& processor)
{
    return EditHistoryInspector::undoList (processor.getEditHistory()).size();
}

// The reference points into a snapshot kept alive by the static pointer, so it is good only until
// the next call on this thread. Tests that compare a lane before and after an edit take a copy of
// the asset. The lane must be 0 to 2, as the index is not checked.
const vornith::state::OneShotAsset& laneAsset (VornithAudioProcessor& processor, std::size_t lane)
{
    static thread_local std::shared_ptr<const vornith::state::OneShotBundle> held;
    held = processor.getOneShotState().snapshot();
    return held->assets[lane];
}
} // namespace

//==============================================================================
TEST (OneShotProcessor, ListsEveryFactoryOneShotInTableOrder)
{
    auto processor = std::make_unique<VornithAudioProcessor>();
    const auto entries = processor->oneShotLibrary();
    // The list may go on after the factory rows, so only its front is compared. The assertion
    // stops the test before the loop could read past a shorter list.
    ASSERT_GE (entries.size(), factoryOneShots.size());
    for (std::size_t i = 0; i < factoryOneShots.size(); ++i)
    {
        SCOPED_TRACE (factoryOneShots[i].name);
        EXPECT_EQ (entries[i].key, factoryOneShots[i].digest);
        EXPECT_EQ (entries[i].name, factoryOneShots[i].name);
        EXPECT_EQ (entries[i].category, factoryOneShots[i].category);
    }
}

TEST (OneShotProcessor, AFactoryOneShotLoadsPlaysAndUndoesWithItsSwitch)
{
    TempFolder library;
    const std::size_t row = 0;
    const auto bytes = factoryFileBytes (row);
    // The digest is also the key the load is requested by, so nothing below can work if the bytes
    // differ. Hence an assertion that ends the test.
    ASSERT_EQ (vornith::state::sha256Hex (bytes), factoryOneShots[row].digest)
        << "the synthesiser writes the file the table names";
    const auto file = library.path().getChildFile (factoryOneShots[row].path);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    FactoryFolder folder (library.path());

    auto processor = preparedProcessor();
    // A baseline of the built-in sound with the same key and length, taken before the load and
    // compared with the sample's level further down.
    const auto silent = renderBlocks (*processor, noteOn (60), 40);
    renderBlocks (*processor, {}, 200); // let the note die away

    // Lanes count from 0 and oscillators from 1, so lane 1 belongs to the osc2 parameters.
    processor->requestOneShotFactory (1, factoryOneShots[row].digest, {});
    ASSERT_TRUE (waitForLanes (*processor, [&] { return laneAsset (*processor, 1).sample != nullptr; }));

    const auto preview = processor->oneShotPreview (1);
    EXPECT_EQ (preview->name, factoryOneShots[row].name);
    EXPECT_EQ (preview->factoryId, factoryOneShots[row].digest);
    EXPECT_TRUE (preview->errorText.empty());
    EXPECT_EQ (laneAsset (*processor, 1).factoryId, juce::String (factoryOneShots[row].digest));
    EXPECT_GE (rawValue (*processor, "osc2.oneshot.enabled"), 0.5f);
    // The request changes both the lane and a parameter. Two separate steps would let one undo
    // leave the switch on with no sample behind it.
    ASSERT_EQ (undoSteps (*processor), 1u) << "the load and its switch are one step";

    // Only the second oscillator sounds: it now plays the factory sample.
    setRaw (*processor, "osc1.level", 0.0f);
    setRaw (*processor, "osc3.level", 0.0f);
    setRaw (*processor, "osc2.level", 1.0f);
    const auto played = renderBlocks (*processor, noteOn (60), 40);
    EXPECT_GT (played.getMagnitude (0, 256 * 40), 1.0e-3f) << "the factory sample sounds";
    EXPECT_NE (played.getRMSLevel (0, 0, 256 * 40), silent.getRMSLevel (0, 0, 256 * 40));
    renderBlocks (*processor, {}, 200);

    // The level changes were steps too: undo them, then the load.
    while (undoSteps (*processor) > 1)
        ASSERT_TRUE (processor->undoEdit());
    // The loop above stops at one step without assuming how many the level changes made. The one
    // left is the load, and undoing it must remove the sample and turn the switch off together.
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_EQ (laneAsset (*processor, 1).sample, nullptr);
    EXPECT_LT (rawValue (*processor, "osc2.oneshot.enabled"), 0.5f);
}

TEST (OneShotProcessor, AChangedFactoryFileOrAnUnknownKeyLoadsNothing)
{
    TempFolder library;
    const std::size_t row = 0;
    auto bytes = factoryFileBytes (row);
    // The file keeps its size and its header, so the load has to fail on the content and not
    // because the file cannot be parsed.
    static_cast<char*> (bytes.getData())[bytes.getSize() - 1] ^= 0x01; // one flipped bit in the audio
    const auto file = library.path().getChildFile (factoryOneShots[row].path);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    FactoryFolder folder (library.path());

    auto processor = preparedProcessor();
    processor->requestOneShotFactory (0, factoryOneShots[row].digest, {});
    // Waits for the error text, since a failed load gives no sample to wait for. The checks below
    // then show that lane, history and switch are as they were before the request.
    ASSERT_TRUE (waitForLanes (*processor, [&] { return ! processor->oneShotPreview (0)->errorText.empty(); }));
    EXPECT_EQ (processor->oneShotPreview (0)->errorText,
               "The installed sound asset changed or is unreadable. Import its original library again.");
    EXPECT_FALSE (processor->oneShotPreview (0)->busy);
    EXPECT_EQ (laneAsset (*processor, 0).sample, nullptr);
    EXPECT_EQ (undoSteps (*processor), 0u);
    EXPECT_LT (rawValue (*processor, "osc1.oneshot.enabled"), 0.5f);

    // A key no row or library item has, and a lane that does not exist.
    const auto revision = processor->oneShotPreview (1)->revision;
    // 64 hex digits have the form of a SHA-256 digest, so the key is well formed and merely
    // unknown.
    processor->requestOneShotFactory (1, std::string (64, 'f'), {});
    // The key is valid here and only the lane is wrong: 3 is the first index past the three lanes.
    processor->requestOneShotFactory (3, factoryOneShots[row].digest, {});
    processor->syncOneShotHistory (false);
    EXPECT_EQ (processor->oneShotPreview (1)->revision, revision);
    EXPECT_FALSE (processor->oneShotPreview (1)->busy);
    EXPECT_EQ (undoSteps (*processor), 0u);
}

//==============================================================================
TEST (OneShotProcessor, ReRootTrimAndClearAreEachOneUndoStep)
{
    TempFolder temp;
    const auto file = writeTone (temp, "tone.wav", 440.0, 9600);
    auto processor = preparedProcessor();
    processor->requestOneShotFile (0, file.getFullPathName().toStdString(), {});
    ASSERT_TRUE (waitForLanes (*processor, [&] { return laneAsset (*processor, 0).sample != nullptr; }));
    ASSERT_EQ (undoSteps (*processor), 1u);
    const auto loaded = laneAsset (*processor, 0);

    // Eighths and quarters are exact in binary, so the trim case below can compare with ==. The
    // loop is moved along with the trim to stay inside the part that is kept.
    PlaybackSettings trimmed;
    trimmed.start = 0.125;
    trimmed.end = 0.75;
    trimmed.loopStart = 0.125;
    trimmed.loopEnd = 0.75;

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        // Serves twice: as the condition to wait for and, negated after an undo, as proof that the
        // edit is gone.
        std::function<bool (const vornith::state::OneShotAsset&)> applied;
    };
    // The order matters. Each case starts from the lane the one before left behind, and clear
    // comes last because the other two need a sample to work on.
    const std::vector<Case> cases {
        { "re-root", [&] { processor->setOneShotRootNote (0, 48); },
          [] (const auto& a) { return a.sample != nullptr && a.sample->rootNote == 48; } },
        { "trim", [&] { processor->setOneShotPlayback (0, trimmed); },
          [] (const auto& a) { return a.sample != nullptr && a.sample->playback.start == 0.125 && a.sample->playback.end == 0.75; } },
        { "clear", [&] { processor->clearOneShot (0); }, [] (const auto& a) { return a.sample == nullptr; } },
    };

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        const auto before = laneAsset (*processor, 0);
        cases[i].edit();
        ASSERT_TRUE (waitForLanes (*processor, [&] { return cases[i].applied (laneAsset (*processor, 0)); }));
        // The load is step 1, so the cases reach 2, 3 and 4 steps. The undo and redo below leave
        // that count as it was for the next case.
        EXPECT_EQ (undoSteps (*processor), 2u + i);

        // Undo brings back exactly the lane before the edit, the same audio
        // included; redo applies the edit again.
        ASSERT_TRUE (processor->undoEdit());
        // Compares shared pointers, so a sample decoded again with equal content would fail.
        EXPECT_EQ (laneAsset (*processor, 0).sample, before.sample);
        EXPECT_FALSE (cases[i].applied (laneAsset (*processor, 0)));
        ASSERT_TRUE (processor->redoEdit());
        EXPECT_TRUE (cases[i].applied (laneAsset (*processor, 0)));
    }

    // All the way back: the load's own sample, then nothing.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (processor->undoEdit());
    EXPECT_EQ (laneAsset (*processor, 0).sample, loaded.sample);
    // 60 is the root note the file was loaded with, before the first case moved it to 48.
    EXPECT_EQ (laneAsset (*processor, 0).sample->rootNote, 60);
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_EQ (laneAsset (*processor, 0).sample, nullptr);
    EXPECT_FALSE (processor->canUndoEdit());
}

//==============================================================================
TEST (OneShotProcessor, PlayheadsShowOnlyWhatAOneShotLanePlays)
{
    TempFolder temp;
    // 0.2 s, no loop: a held note runs off its end after about 38 blocks.
    const auto file = writeTone (temp, "short.wav", 440.0, 9600);
    auto processor = preparedProcessor();
    processor->requestOneShotFile (0, file.getFullPathName().toStdString(), {});
    ASSERT_TRUE (waitForLanes (*processor, [&] { return laneAsset (*processor, 0).sample != nullptr; }));

    // -1 means there is nothing to draw, while a shown position lies between 0 and 1. A lane that
    // does not exist gives the same answer, with slot 0.
    EXPECT_EQ (processor->oneShotPlaybackPosition (0), -1.0) << "no note yet";
    EXPECT_EQ (processor->oneShotPlaybackPosition (3), -1.0) << "no such lane";
    EXPECT_EQ (processor->oneShotPlaybackSlot (3), 0u);

    renderBlocks (*processor, noteOn (60), 1);
    const double early = processor->oneShotPlaybackPosition (0);
    EXPECT_GE (early, 0.0);
    // One block at the root key covers 256 of 9600 frames, about 0.027 of the sample.
    EXPECT_LT (early, 0.1);
    EXPECT_EQ (processor->oneShotPlaybackPosition (1), -1.0) << "lane 2 plays its oscillator, not a sample";
    renderBlocks (*processor, {}, 10);
    const double later = processor->oneShotPlaybackPosition (0);
    EXPECT_GT (later, early);
    EXPECT_LE (later, 1.0);

    // Still held, but past the end of a sample that does not loop.
    renderBlocks (*processor, {}, 40);
    // 51 blocks have passed since the note began, 13056 frames against the sample's 9600.
    EXPECT_EQ (processor->oneShotPlaybackPosition (0), -1.0);

    // A new note shows again; switching the oscillator away from one-shot
    // playback hides it while the note still sounds.
    renderBlocks (*processor, noteOn (64), 2);
    EXPECT_GE (processor->oneShotPlaybackPosition (0), 0.0);
    setRaw (*processor, "osc1.oneshot.enabled", 0.0f);
    // The switch is a parameter the audio side reads, so blocks are rendered before the playhead
    // is looked at again.
    renderBlocks (*processor, {}, 2);
    EXPECT_EQ (processor->oneShotPlaybackPosition (0), -1.0);

    // Preparing again forgets every playhead.
    setRaw (*processor, "osc1.oneshot.enabled", 1.0f);
    renderBlocks (*processor, noteOn (67), 2);
    EXPECT_GE (processor->oneShotPlaybackPosition (0), 0.0);
    // The note from the line above is still held here, so the playhead goes away because of the
    // new preparation and not because a voice ended.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor->oneShotPlaybackPosition (0), -1.0);
    EXPECT_EQ (processor->oneShotPlaybackSlot (0), 0u);
}

TEST (OneShotProcessor, ASmallerRoundRobinSetKeepsEverySoundingVoiceOnAValidSlot)
{
    TempFolder temp;
    std::vector<std::string> four, two;
    // 96000 frames last 2 s at 48 kHz, far longer than the few blocks rendered here, so no voice
    // runs out before the sets are swapped.
    for (int i = 0; i < 4; ++i)
        four.push_back (writeTone (temp, "four" + juce::String (i) + ".wav", 200.0 * (i + 1), 96000)
                            .getFullPathName().toStdString());
    for (int i = 0; i < 2; ++i)
        two.push_back (writeTone (temp, "two" + juce::String (i) + ".wav", 330.0 * (i + 1), 96000)
                           .getFullPathName().toStdString());

    auto processor = preparedProcessor();
    processor->requestOneShotFiles (0, four, {});
    // The lane's own asset holds the first file and roundRobin the rest: four files give 3
    // entries, and two files give 1 further down.
    ASSERT_TRUE (waitForLanes (*processor, [&] { return processor->getOneShotState().snapshot()->roundRobin[0].size() == 3; }));

    // Four held notes take slots 0 to 3; the newest shows slot 3.
    for (const int key : { 48, 52, 55, 59 })
        renderBlocks (*processor, noteOn (key), 1);
    EXPECT_EQ (processor->oneShotPlaybackSlot (0), 3u);
    EXPECT_GE (processor->oneShotPlaybackPosition (0), 0.0);

    // A set of two arrives while they sound: slot 3 becomes 3 mod 2 = 1, so
    // the editor never points past the set and the voice plays a variation
    // that exists.
    processor->requestOneShotFiles (0, two, {});
    ASSERT_TRUE (waitForLanes (*processor, [&] { return processor->getOneShotState().snapshot()->roundRobin[0].size() == 1; }));
    // The new set reaches the voices only when the audio side runs, so one block is needed before
    // the slot can change.
    renderBlocks (*processor, {}, 1);
    EXPECT_EQ (processor->oneShotPlaybackSlot (0), 1u);

    // The rotation starts again from the first sample of the new set.
    renderBlocks (*processor, noteOn (62), 1);
    EXPECT_EQ (processor->oneShotPlaybackSlot (0), 0u);
    renderBlocks (*processor, noteOn (64), 1);
    EXPECT_EQ (processor->oneShotPlaybackSlot (0), 1u);
}
