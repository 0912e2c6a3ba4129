/*
 * Checks the asynchronous side of the one-shot state: loads, clears, root and playback changes,
 * restores, and the undo steps they leave behind. The usual path is to make a request, wait with
 * settle, and then read snapshot, previewFor and the completed edits. Where requests have to meet
 * while one is still pending, a WorkerGate in an inner block holds the workers back, and the block
 * must end before settle can succeed. takeCompletedEdits empties the list, so tests also call it
 * to start counting from zero. Snapshots are compared as pointers, which shows whether a new set
 * was published at all.
 */
#include "JobFaults.h"
#include "LaneTestSupport.h"
#include "OneShotHistoryActionInspector.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quarmelo::test::samples;
using vornith::dsp::oneshot::PlaybackSettings;
using vornith::state::OneShotHistoryActionInspector;
using vornith::state::OneShotState;
using vornith::state::OneShotStateInspector;

namespace
{
const std::string digestText = "The installed sound asset changed or is unreadable. Import its original library again.";
const std::string setLimitsText = "The One-Shot set could not be prepared. Use up to four samples per oscillator and "
                                  "at most 48 MiB decoded audio across all oscillators.";

// Looks at the finished edits under the state's own mutex, since workers add to them. Unlike
// takeCompletedEdits it leaves them in place, so a test can count first and take later.
std::size_t completedCount (OneShotState& state)
{
    auto& s = OneShotStateInspector::shared (state);
    const std::lock_guard<std::mutex> lock (s.mutex);
    return s.completedEdits.size();
}

// The pointer does not own the sample, and the snapshot it came from is released on return. It is
// good for as long as the state still holds that set, so read it before the next edit.
const Sample* laneSample (OneShotState& state, std::size_t lane)
{
    return state.snapshot()->assets[lane].sample.get();
}

// Hashes the bytes of the file and not the decoded audio, because that is the digest a load
// request is checked against.
juce::String fileSha256Of (const juce::File& file)
{
    juce::FileInputStream in (file);
    return vornith::state::sha256HexOfStream (in);
}
} // namespace

TEST (OneShotLanes, PlaybackNormalisationTable)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        // The values stand in the order start, end, loopStart, loopEnd, loopFade, reverse,
        // loopMode, with positions as fractions of the sample.
        PlaybackSettings in;
        PlaybackSettings out;
    };
    // Fields that are not finite fall back to their defaults, and swapped pairs are put in order.
    // Equal trims are moved 1.0e-9 apart, inwards from whichever end they touch. The loop is then
    // held inside the trim: 0.9 and 0.1 with a trim of 0.2 to 0.6 become 0.2 and 0.6. A loop with
    // no length takes the whole trim, the fade is held to 0 to 1, and an unknown loop mode becomes
    // 0.
    const Case cases[] = {
        { "swapped trims", { 0.7, 0.2, 0.3, 0.5, 0.0, false, 0 }, { 0.2, 0.7, 0.3, 0.5, 0.0, false, 0 } },
        { "both at the end", { 1.0, 1.0, 0.0, 1.0, 0.0, false, 0 }, { 1.0 - 1.0e-9, 1.0, 1.0 - 1.0e-9, 1.0, 0.0, false, 0 } },
        { "both at the start", { 0.0, 0.0, 0.0, 1.0, 0.0, false, 0 }, { 0.0, 1.0e-9, 0.0, 1.0e-9, 0.0, false, 0 } },
        { "zero-length loop", { 0.1, 0.9, 0.4, 0.4, 0.0, false, 1 }, { 0.1, 0.9, 0.1, 0.9, 0.0, false, 1 } },
        { "infinite end", { 0.25, inf, 0.0, 1.0, 0.0, false, 0 }, { 0.25, 1.0, 0.25, 1.0, 0.0, false, 0 } },
        { "unknown loop mode", { 0.0, 1.0, 0.0, 1.0, 0.0, true, 5 }, { 0.0, 1.0, 0.0, 1.0, 0.0, true, 0 } },
        { "negative loop mode", { 0.0, 1.0, 0.0, 1.0, 0.0, false, -1 }, { 0.0, 1.0, 0.0, 1.0, 0.0, false, 0 } },
        { "NaN fields", { nan, nan, nan, nan, nan, false, 2 }, { 0.0, 1.0, 0.0, 1.0, 0.0, false, 2 } },
        { "loop reversed and outside", { 0.2, 0.6, 0.9, 0.1, 2.0, false, 2 }, { 0.2, 0.6, 0.2, 0.6, 1.0, false, 2 } },
        { "loop reversed inside", { 0.0, 1.0, 0.8, 0.3, -1.0, false, 1 }, { 0.0, 1.0, 0.3, 0.8, 0.0, false, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto p = OneShotState::normalisePlayback (c.in);
        // Compared without tolerance. The gap of 1.0e-9 is itself part of the result, and a loose
        // comparison would let equal trims pass.
        EXPECT_EQ (p.start, c.out.start);
        EXPECT_EQ (p.end, c.out.end);
        EXPECT_EQ (p.loopStart, c.out.loopStart);
        EXPECT_EQ (p.loopEnd, c.out.loopEnd);
        EXPECT_EQ (p.loopFade, c.out.loopFade);
        EXPECT_EQ (p.reverse, c.out.reverse);
        EXPECT_EQ (p.loopMode, c.out.loopMode);
        // What normalising returns must also satisfy the check of the playback code, or a repaired
        // setting could still be refused there.
        EXPECT_TRUE (vornith::dsp::oneshot::validPlaybackSettings (p));
    }
}

TEST (OneShotLanes, LoadPublishesTheFileWithOneStepAndARefreshedPreview)
{
    TempFolder temp;
    OneShotState state;
    const auto file = writeTone (temp, "tone.wav", 440.0, 4800, 57);

    // The request gives a name and a factory id but no digest, and the root comes from the note of
    // 57 written into the file.
    state.loadFileAsync (1, file, "My Tone", "key@abc", {}, -1, {});
    ASSERT_TRUE (settle (state));

    const auto set = state.snapshot();
    ASSERT_NE (set->assets[1].sample, nullptr);
    EXPECT_EQ (set->assets[1].name, "My Tone");
    EXPECT_EQ (set->assets[1].factoryId, "key@abc");
    EXPECT_EQ (set->assets[1].sample->rootNote, 57) << "the file's unity note";
    EXPECT_EQ (set->assets[0].sample, nullptr);

    const auto preview = state.previewFor (1);
    ASSERT_NE (preview, nullptr);
    EXPECT_FALSE (preview->busy);
    EXPECT_TRUE (preview->hasSample);
    EXPECT_EQ (preview->name, "My Tone");
    EXPECT_TRUE (preview->errorText.empty());
    // Lanes run from 0 to 2; a lane outside that range gives null and not an empty preview.
    EXPECT_EQ (state.previewFor (3), nullptr);

    auto edits = state.takeCompletedEdits();
    EXPECT_TRUE (edits.changed);
    EXPECT_FALSE (edits.busy);
    // This is a bit mask and not a lane number: lane 1 is 1 << 1 = 2. The call on the action below
    // returns the plain index.
    EXPECT_EQ (edits.importedLanes, 2u);
    ASSERT_EQ (edits.actions.size(), 1u);
    EXPECT_EQ (OneShotState::importedLaneForAction (*edits.actions[0]), 1);
    EXPECT_TRUE (OneShotState::actionChangesSamples (*edits.actions[0]));
    // A pair of -1 means that the step carries no choice of factory table.
    EXPECT_EQ (OneShotState::factoryTableForAction (*edits.actions[0]), std::make_pair (-1, -1));

    EXPECT_FALSE (state.takeCompletedEdits().changed) << "nothing new since the last take";
}

TEST (OneShotLanes, ARootChangeRidesOnAPendingLoadAndGivesOneStep)
{
    TempFolder temp;
    OneShotState state;
    const auto file = writeTone (temp, "tone.wav", 220.0);
    {
        WorkerGate gate;
        state.loadFileAsync (0, file, {}, {}, {}, -1, {});
        // Lane 0 has no sample yet, so these two settings can take effect only through the load
        // that is still waiting. They join it and do not become edits of their own.
        state.setRootAsync (0, 48);
        state.setPlaybackAsync (0, { 0.1, 0.9, 0.1, 0.9, 0.0, false, 0 });

        const auto busy = state.previewFor (0);
        EXPECT_TRUE (busy->busy);
        EXPECT_EQ (busy->playback.start, 0.1) << "the busy preview shows the requested settings";
    }
    ASSERT_TRUE (settle (state));

    const auto* sample = laneSample (state, 0);
    ASSERT_NE (sample, nullptr);
    // The root asked for later, 48, is the one that counts, whatever the file would have given.
    EXPECT_EQ (sample->rootNote, 48);
    EXPECT_EQ (sample->playback.start, 0.1);
    EXPECT_EQ (sample->playback.end, 0.9);
    EXPECT_EQ (completedCount (state), 1u);
}

TEST (OneShotLanes, ASecondLoadBeforeTheFirstPublishesReplacesIt)
{
    TempFolder temp;
    OneShotState state;
    const auto first = writeTone (temp, "first.wav", 220.0);
    const auto second = writeTone (temp, "second.wav", 330.0);
    {
        // With the workers held, the first load cannot publish before the second arrives, which
        // makes the outcome independent of timing.
        WorkerGate gate;
        state.loadFileAsync (2, first, {}, {}, {}, -1, {});
        state.loadFileAsync (2, second, {}, {}, {}, -1, {});
    }
    ASSERT_TRUE (settle (state));
    // No name was given, so the lane shows the file name. It also tells which of the two loads was
    // published.
    EXPECT_EQ (state.snapshot()->assets[2].name, "second.wav");
    EXPECT_EQ (completedCount (state), 1u);

    // Later, after the first has published, a load is a step of its own.
    state.loadFileAsync (2, first, {}, {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (state.snapshot()->assets[2].name, "first.wav");
    EXPECT_EQ (completedCount (state), 2u);
}

TEST (OneShotLanes, FailedRequestsKeepTheLaneAndShowTheirSentence)
{
    TempFolder temp;
    OneShotState state;
    const auto good = writeTone (temp, "good.wav", 440.0);
    state.loadFileAsync (0, good, {}, {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    // Kept as a pointer, so the comparison in the loop fails even if a failed request publishes an
    // equal copy of the set.
    const auto before = state.snapshot();
    // Takes the edit of the good load, so that the count of 0 in the loop speaks for the failed
    // requests alone.
    state.takeCompletedEdits();

    // This file exists and can be read but holds no audio, which separates the decoding error from
    // that of a missing file.
    temp.file ("broken.wav").replaceWithText ("not audio");
    const std::string noReader =
        "Use mono or stereo audio within the 16 MiB decoded One-Shot limit (about 43 seconds stereo at 48 kHz).";
    struct Case
    {
        const char* what;
        std::function<void()> request;
        std::string sentence;
    };
    // A request with a digest reports the digest sentence even when the file is missing; the same
    // missing file without a digest gives the general one. In the last row two files are good and
    // the third is not: a set is published whole or not at all.
    const Case cases[] = {
        { "digest differs", [&] { state.loadFileAsync (0, good, {}, {}, juce::String::repeatedString ("0", 64), -1, {}); }, digestText },
        { "digest file missing", [&] { state.loadFileAsync (0, temp.file ("gone.wav"), {}, {}, fileSha256Of (good), -1, {}); }, digestText },
        { "missing file", [&] { state.loadFileAsync (0, temp.file ("gone.wav"), {}, {}, {}, -1, {}); },
          "Choose a readable audio file no larger than 64 MiB." },
        { "undecodable file", [&] { state.loadFileAsync (0, temp.file ("broken.wav"), {}, {}, {}, -1, {}); }, noReader },
        { "third of a set fails", [&] { state.loadFilesAsync (0, { good, good, temp.file ("broken.wav") }, {}); }, noReader },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.request();
        ASSERT_TRUE (settle (state));
        EXPECT_EQ (state.snapshot(), before) << "the lane keeps its content";
        const auto preview = state.previewFor (0);
        EXPECT_EQ (preview->errorText, c.sentence);
        // A failure must end the busy state too, or the lane would appear to be loading for good.
        EXPECT_FALSE (preview->busy);
        EXPECT_EQ (completedCount (state), 0u);
    }

    // The right digest passes.
    state.loadFileAsync (0, good, "Checked", {}, fileSha256Of (good), -1, {});
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (state.snapshot()->assets[0].name, "Checked");
    // A load that succeeds clears the sentence left by the failures before it.
    EXPECT_TRUE (state.previewFor (0)->errorText.empty());
}

TEST (OneShotLanes, AnythingTheLaneJobThrowsShowsItsSentenceAndFreesTheLane)
{
    TempFolder temp;
    OneShotState state;
    const auto good = writeTone (temp, "good.wav", 440.0);

    for (const auto& kind : quarmelo::test::jobFaultKinds())
    {
        SCOPED_TRACE (kind.name);

        {
            // The fault is in force until the end of this block, so it cannot reach the next kind
            // or the load after the loop.
            const quarmelo::test::ScopedJobFault fault ("one-shot lane", kind);
            state.loadFileAsync (0, good, {}, {}, {}, -1, {});
            ASSERT_TRUE (settle (state)) << "the lane stayed busy";
            // One hit shows that the job reached the faulty spot once; without it, an error from
            // elsewhere could pass for the expected one.
            EXPECT_EQ (quarmelo::test::ScopedJobFault::hits(), 1);
        }

        const auto preview = state.previewFor (0);
        EXPECT_EQ (preview->errorText, kind.sentence.toStdString());
        EXPECT_FALSE (preview->busy);
        // No load has succeeded so far, so the lane must still be empty after the exception.
        EXPECT_FALSE (preview->hasSample);
    }

    // The lane takes the next request.
    state.loadFileAsync (0, good, "After", {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (state.snapshot()->assets[0].name, "After");
    EXPECT_TRUE (state.previewFor (0)->errorText.empty());
}

TEST (OneShotLanes, RoundRobinSetsAndTheRequestsThatAreIgnored)
{
    TempFolder temp;
    OneShotState state;
    OneShotState tables (true);
    std::vector<juce::File> four;
    // The first file alone is written with a root of 50. The others get -1, so a root of 50 on a
    // variation must have come from the first file.
    for (int i = 0; i < 4; ++i)
        four.push_back (writeTone (temp, "rr" + juce::String (i) + ".wav", 200.0 + 50.0 * i, 4800, i == 0 ? 50 : -1));
    // One more than the four samples a lane can hold.
    auto five = four;
    five.push_back (four.front());

    // The preview is kept as a pointer: even an equal one published anew would show that an
    // ignored request had touched the lane.
    const auto emptyPreview = state.previewFor (0);
    state.loadFilesAsync (0, five, {});
    state.loadFilesAsync (0, {}, {});
    state.setRootAsync (0, 128);
    state.setRootAsync (0, -1);
    state.loadFileAsync (3, four[0], {}, {}, {}, -1, {});
    tables.loadFilesAsync (0, { four[0] }, {});
    EXPECT_EQ (state.previewFor (0), emptyPreview) << "ignored requests show nothing";
    // The counter still at 0 shows that these requests were turned away before a number was drawn,
    // so they cannot make other work on the lane out of date.
    EXPECT_EQ (OneShotStateInspector::shared (state).requestCounters[0].load(), 0u);
    EXPECT_EQ (OneShotStateInspector::shared (tables).requestCounters[0].load(), 0u);

    state.loadFilesAsync (0, four, {});
    ASSERT_TRUE (settle (state));
    const auto set = state.snapshot();
    // The first of the four files becomes the primary, and the remaining three become variations.
    ASSERT_EQ (set->roundRobin[0].size(), 3u);
    EXPECT_EQ (set->assets[0].sample->rootNote, 50);
    for (const auto& variation : set->roundRobin[0])
        EXPECT_EQ (variation.sample->rootNote, 50) << "variations take the first file's root";
    EXPECT_EQ (state.previewFor (0)->variationCount, 4);
}

TEST (OneShotLanes, ClearsAndRootChangesThatChangeNothingRecordNothing)
{
    TempFolder temp;
    OneShotState state;
    OneShotState tables (true);

    const auto empty = state.snapshot();
    // The second argument is a table choice. A lane that is already empty has nothing to undo
    // here, while the state made with true records the choice, as the next block shows.
    state.clear (1, 7);
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (state.snapshot(), empty);
    EXPECT_EQ (completedCount (state), 0u) << "clearing an empty one-shot lane records nothing";

    const auto emptyTables = tables.snapshot();
    tables.clear (1, 7);
    ASSERT_TRUE (settle (tables));
    EXPECT_EQ (tables.snapshot(), emptyTables) << "nothing new is published";
    auto edits = tables.takeCompletedEdits();
    ASSERT_EQ (edits.actions.size(), 1u) << "the table choice is a step";
    // The step holds lane 1 and table 7 although the set of samples is the same before and after,
    // which is why actionChangesSamples is false.
    EXPECT_EQ (OneShotState::factoryTableForAction (*edits.actions[0]), std::make_pair (1, 7));
    EXPECT_FALSE (OneShotState::actionChangesSamples (*edits.actions[0]));

    state.loadFileAsync (0, writeTone (temp, "a.wav", 300.0, 4800, 62), {}, {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    state.takeCompletedEdits();
    const auto loaded = state.snapshot();
    {
        WorkerGate gate;
        // The root equals the one the file already gave. The request still runs and shows busy,
        // but its result matches the current lane, so no set is published and no step is recorded.
        state.setRootAsync (0, 62);
        EXPECT_TRUE (state.previewFor (0)->busy);
    }
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (state.snapshot(), loaded);
    EXPECT_FALSE (state.previewFor (0)->busy);
    EXPECT_EQ (completedCount (state), 0u);

    // A root or playback change while a clear is pending is dropped.
    {
        WorkerGate gate;
        state.clear (0, -1);
        // Read after the clear has drawn its number, so an equal value below means that the root
        // change drew none.
        const auto counter = OneShotStateInspector::shared (state).requestCounters[0].load();
        state.setRootAsync (0, 40);
        EXPECT_EQ (OneShotStateInspector::shared (state).requestCounters[0].load(), counter);
    }
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (laneSample (state, 0), nullptr);
}

TEST (OneShotLanes, RestoreDiscardsWorkInFlightAndEarlierEdits)
{
    TempFolder temp;
    OneShotState state;
    const auto restored = OneShotState::fromSamples (lanes ({ makeUserAsset (300, 1, 5, "restored") }), {});
    // This load finishes but its edit is not taken, so the restore has both a completed edit and a
    // waiting load to discard.
    state.loadFileAsync (1, writeTone (temp, "early.wav", 330.0), {}, {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    {
        WorkerGate gate;
        state.loadFileAsync (1, writeTone (temp, "late.wav", 440.0), {}, {}, {}, -1, {});
        state.restore (restored);
        // Restoring null changes nothing; the set restored just before must still be current at
        // the end.
        state.restore (nullptr);
    }
    ASSERT_TRUE (settle (state));
    EXPECT_EQ (state.snapshot(), restored);
    EXPECT_EQ (state.identity(), restored->identity);
    EXPECT_EQ (completedCount (state), 0u);
    // The busy preview of the discarded load must give way to the one that belongs to the restored
    // set, or lane 1 would go on showing work that never ends.
    EXPECT_EQ (state.previewFor (1), restored->assets[1].preview);
    const auto edits = state.takeCompletedEdits();
    // The restore counts as a change even though it leaves no steps to take, so a caller should
    // look at the flag as well as the list.
    EXPECT_TRUE (edits.changed);
    EXPECT_EQ (edits.importedLanes, 0u);
}

TEST (OneShotLanes, TheNinthUntakenEditPushesTheOldestOut)
{
    TempFolder temp;
    OneShotState state;
    std::vector<juce::File> files;
    for (int i = 0; i < 9; ++i)
        files.push_back (writeTone (temp, "t" + juce::String (i) + ".wav", 200.0 + 20.0 * i, 480));

    // Settling after each load lets it publish, so nine loads give nine edits. Without the wait a
    // later load would replace the one still pending.
    for (int i = 0; i < 9; ++i)
    {
        state.loadFileAsync (0, files[(std::size_t) i], {}, {}, {}, -1, {});
        ASSERT_TRUE (settle (state));
    }

    const auto edits = state.takeCompletedEdits();
    EXPECT_TRUE (edits.dropped);
    // Of t0 to t8 the newest eight are kept in order: t0 is gone, t1 is at the front and t8 at the
    // back.
    ASSERT_EQ (edits.actions.size(), OneShotState::maxCompletedEdits);
    EXPECT_EQ (OneShotHistoryActionInspector::after (*asLaneStep (edits.actions.back()))->assets[0].name, "t8.wav");
    EXPECT_EQ (OneShotHistoryActionInspector::after (*asLaneStep (edits.actions.front()))->assets[0].name, "t1.wav");
    EXPECT_FALSE (state.takeCompletedEdits().dropped) << "the flag is handed over once";
}

TEST (OneShotLanes, ASetBeyondTheDecodedLimitFailsWithItsSentence)
{
    TempFolder temp;
    OneShotState state;
    // Four different files of 13 MiB decoded each: 52 MiB in one set.
    std::vector<juce::File> files;
    for (int i = 0; i < 4; ++i)
    {
        AudioData audio;
        // 3400000 * 4 bytes are just under 13 MiB, within the 16 MiB limit for one sample, so the
        // refusal can come only from the total of the set.
        audio.left.assign (3400000, 0.0f);
        // A different first value, 0.01 to 0.04, keeps the four files distinct; equal audio would
        // be shared and counted once, and the set would fit.
        audio.left[0] = 0.01f * (float) (i + 1);
        const auto file = temp.file ("big" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeAudioFile (file, audio, 48000.0, 16));
        files.push_back (file);
    }

    state.loadFilesAsync (0, files, {});
    ASSERT_TRUE (settle (state));
    // The lane stays empty, with no part of the set published.
    EXPECT_EQ (laneSample (state, 0), nullptr);
    EXPECT_EQ (state.previewFor (0)->errorText, setLimitsText);
}

TEST (OneShotLanes, UndoAndRedoApplyOnlyToTheSetTheyRecorded)
{
    TempFolder temp;
    OneShotState state;
    state.loadFileAsync (0, writeTone (temp, "a.wav", 300.0), {}, {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    auto edits = state.takeCompletedEdits();
    ASSERT_EQ (edits.actions.size(), 1u);
    auto step = edits.actions[0];
    const auto* laneStep = asLaneStep (step);
    const auto loaded = state.snapshot();

    // A step is applied only when the current set is the one on its other side: redo needs the set
    // from before the edit, undo the set from after it. A refusal returns false.
    EXPECT_FALSE (step->apply (true)) << "redo while the loaded set is current";
    ASSERT_TRUE (step->apply (false));
    // The same set object comes back and not a rebuilt one, and this is what allows the redo below
    // to recognise it.
    EXPECT_EQ (state.snapshot(), OneShotHistoryActionInspector::before (*laneStep));
    EXPECT_FALSE (state.previewFor (0)->hasSample);
    ASSERT_TRUE (step->apply (true));
    EXPECT_EQ (state.snapshot(), loaded);
    EXPECT_TRUE (state.previewFor (0)->hasSample);

    // Refused while work waits or runs, and for good after a restore.
    state.loadFileAsync (1, writeTone (temp, "b.wav", 400.0), {}, {}, {}, -1, {});
    ASSERT_TRUE (settle (state));
    EXPECT_FALSE (step->apply (false)) << "another edit is current and untaken";
    auto later = state.takeCompletedEdits();
    // Undoing the later load brings back the set that the first step recorded as its result, so
    // the current set no longer stands in its way.
    ASSERT_TRUE (later.actions[0]->apply (false));
    {
        WorkerGate gate;
        // The waiting request is enough for a refusal. An undo applied now would change the set
        // that the request is about to work on.
        state.setRootAsync (0, 30);
        EXPECT_FALSE (step->apply (false)) << "a lane request is pending";
    }
    ASSERT_TRUE (settle (state));
    state.takeCompletedEdits();
    // Restoring the set that is already current is still a restore: it drops untaken edits and
    // rules out steps recorded before it.
    state.restore (state.snapshot());
    EXPECT_FALSE (state.takeCompletedEdits().actions.size());
    EXPECT_FALSE (step->apply (false)) << "a restore happened since";
}

TEST (OneShotLanes, AStepCountsWhatItKeepsAliveOnce)
{
    TempFolder temp;
    OneShotState state;
    state.loadFileAsync (0, writeTone (temp, "a.wav", 300.0, 48000), {}, {}, {}, -1, {});
    // Waiting here lets the load publish first, so the root change becomes a second step and does
    // not join the load.
    ASSERT_TRUE (settle (state));
    state.setRootAsync (0, 70);
    ASSERT_TRUE (settle (state));
    const auto edits = state.takeCompletedEdits();
    ASSERT_EQ (edits.actions.size(), 2u);

    const auto& rootStep = *edits.actions[1];
    const auto resources = rootStep.retainedResources();
    // Before and after share the audio resource: listed once, with its floats.
    std::size_t audioEntries = 0;
    // Entries are matched by the address of the resource. The root change made a new sample but
    // kept its audio, so the sets before and after lead to the same address.
    for (const auto& r : resources)
        if (r.resource == state.snapshot()->assets[0].resource.get())
        {
            ++audioEntries;
            // The floats alone are 48000 * 4 = 192000 bytes, which makes the least accepted figure
            // 226856.
            EXPECT_GE (r.bytes, 48000u * sizeof (float) + 34856u);
        }
    EXPECT_EQ (audioEntries, 1u);
    EXPECT_GE (rootStep.retainedBytes(), 112u + 2u * (392u + 208u));
}

TEST (OneShotLanes, DestroyingTheStateWhileAWorkerWaitsIsSafe)
{
    TempFolder temp;
    const auto file = writeTone (temp, "a.wav", 300.0);
    {
        WorkerGate gate;
        // The state is created and destroyed while the gate holds the workers, so the job starts
        // after its state is gone. It must therefore rely on what it shares or owns and not on the
        // OneShotState object.
        auto state = std::make_unique<OneShotState>();
        state->loadFileAsync (0, file, {}, {}, {}, -1, {});
        state.reset();
    }
    // Waits for the released job to finish, so that a fault in it shows up within this test, and
    // the folder with its file outlives the job.
    EXPECT_TRUE (drainSampleWorkers());
}
