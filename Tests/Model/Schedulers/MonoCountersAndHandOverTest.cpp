/*
 * Pushes the mono scheduler's counters to their limits, feeds it late or invalid input, and checks
 * what survives its resets and a switch into mono mode. Limits are reached by writing the public
 * fields directly, since no script could play that many notes; ordinary messages then show the
 * effect. Tests that need the trace to fill up call the handlers themselves, because each runMono
 * call starts with an empty trace. The hand-over tests depend on order: reset, then the fade's
 * segments, then discarding the tail, then reading the active record.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using namespace quarmelo::test;
using vornith::model::MonoTraceKind;
using vornith::model::MonoVoiceScheduler;
using vornith::model::MonoVoiceState;

constexpr auto uint32Max = std::numeric_limits<std::uint32_t>::max();
constexpr auto uint64Max = std::numeric_limits<std::uint64_t>::max();
constexpr int C = 60, E = 64;

struct FailSafeCase
{
    const char* name;
    std::vector<TimedMessage> before;             // played first
    // Runs between the two calls and sets one counter to its maximum, so that the next note-on
    // cannot count any further.
    std::function<void (MonoVoiceScheduler&)> exhaust;
    int failSafeNote;                             // note named by the fail-safe event, 0 for none
};

class MonoCounterFailSafe : public ::testing::TestWithParam<FailSafeCase> {};

// A note-on that meets an exhausted counter stops the voice and clears the
// ledger instead of wrapping; the note itself is dropped.
TEST_P (MonoCounterFailSafe, StopsTheVoiceAndClearsTheLedger)
{
    const auto& c = GetParam();
    auto mono = makePreparedMono();
    runMono (*mono, 10, c.before);
    // Comes after the earlier notes, which still need working counters to start normally.
    c.exhaust (*mono);

    // The pedal goes down on channel 2 although the note is on channel 1, so its state afterwards
    // shows that the fail-safe clears every channel and not just the one played. With 10 samples
    // already played, the pedal lands at 10 and the note-on at 11.
    runMono (*mono, 10, { pedal (0, 2, true), noteOn (1, 1, E) });

    const auto trace = monoTrace (*mono);
    // Just the pedal and the stop are traced: the dropped note gives no Start, and a note that was
    // sounding gives no Release.
    ASSERT_EQ (trace.size(), 2u);
    EXPECT_EQ (trace[1].kind, MonoTraceKind::CounterFailSafeStop);
    EXPECT_EQ (trace[1].sampleTime, 11u);
    EXPECT_EQ (trace[1].note, c.failSafeNote);
    EXPECT_EQ (trace[1].previousNote, c.failSafeNote);

    EXPECT_FALSE (mono->hasActiveRecord());
    // The voice goes straight to silent without passing through a tail.
    EXPECT_EQ (mono->voiceState, MonoVoiceState::silent);
    EXPECT_EQ (mono->serialCounter, 0u);
    EXPECT_EQ (mono->getEligibleRecordCount(), 0);
    EXPECT_EQ (mono->getRecordSnapshot (1, E).keyDownCount, 0u);
    EXPECT_FALSE (mono->isSustainDown (2));

    // Playing goes on afresh with the first serial.
    runMono (*mono, 10, { noteOn (0, 1, C) });
    // The third call begins at clock 20. The previous note is 0 because nothing remains from
    // before the stop.
    EXPECT_EQ (monoEvents (*mono), (std::vector<MonoEvent> { { MonoTraceKind::Start, 20, C, 0 } }));
    EXPECT_EQ (monoTrace (*mono)[0].serial, 1u);
}

// The first case writes the press count of E's record without making that record active, so the
// stop has no note to name and reports 0. In the last case C is sounding when the serial counter
// is overwritten, so the stop reports 60 both as its note and as its previous note.
INSTANTIATE_TEST_SUITE_P (
    Cases, MonoCounterFailSafe,
    ::testing::Values (
        FailSafeCase { "KeyDownCountOfThePressedKeyExhausted", {},
                       [] (MonoVoiceScheduler& m) { m.records[MonoVoiceScheduler::recordIndex (1, E)].keyDownCount = uint32Max; },
                       0 },
        FailSafeCase { "SerialCounterExhausted", {},
                       [] (MonoVoiceScheduler& m) { m.serialCounter = uint64Max; },
                       0 },
        FailSafeCase { "SerialCounterExhaustedWhileANoteSounds", { noteOn (0, 1, C) },
                       [] (MonoVoiceScheduler& m) { m.serialCounter = uint64Max; },
                       C }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MonoCounters, IrregularInputCountersSaturate)
{
    auto mono = makePreparedMono();
    mono->unknownNoteOffCount = uint64Max;
    mono->lateEventCount = uint64Max;
    // The note-off names a key that is not down, and the note-on at 50 lies beyond the 10-sample
    // call, so each would raise one of the counters. An increment without a check would wrap it to
    // 0.
    runMono (*mono, 10, { noteOff (0, 1, C), noteOn (50, 1, C) });
    EXPECT_EQ (mono->unknownNoteOffCount, uint64Max);
    EXPECT_EQ (mono->lateEventCount, uint64Max);
}

TEST (MonoCounters, FullTraceKeepsChangingStateAndCountsWhatItDrops)
{
    auto mono = makePreparedMono();
    mono->clearTrace();

    // A repeated pedal-down is traced even though the pedal is already down, so five calls more
    // than the capacity give exactly five dropped events.
    for (std::size_t i = 0; i < MonoVoiceScheduler::traceCapacity + 5; ++i)
        mono->handleSustain (1, 127);

    EXPECT_EQ (mono->traceCount, MonoVoiceScheduler::traceCapacity);
    EXPECT_EQ (mono->droppedTraceCount, 5u);

    // The Start finds no room in the trace, yet the note becomes active: state changes must not
    // depend on whether their event could be stored.
    mono->handleNoteOn (1, C, 100);
    EXPECT_TRUE (mono->hasActiveRecord());
    EXPECT_EQ (mono->droppedTraceCount, 6u);

    mono->droppedTraceCount = uint64Max;
    mono->handleNoteOff (1, C);
    EXPECT_EQ (mono->droppedTraceCount, uint64Max);

    mono->clearTrace();
    EXPECT_EQ (mono->traceCount, 0u);
    EXPECT_EQ (mono->droppedTraceCount, 0u);
}

TEST (MonoCounters, LateEventsFollowTheSameIntakeAsPoly)
{
    auto mono = makePreparedMono();
    runMono (*mono, 100, { noteOn (0, 1, C) });
    // Both positions lie beyond the 100-sample call. The late note-on is dropped, but the late
    // note-off is applied at the end of the call, 100 + 100 = 200, so that C cannot stay stuck.
    // Both count as late.
    runMono (*mono, 100, { noteOn (150, 1, E), noteOff (std::numeric_limits<int>::max(), 1, C) });

    EXPECT_EQ (monoEvents (*mono), (std::vector<MonoEvent> { { MonoTraceKind::Release, 200, C, C } }));
    EXPECT_EQ (mono->lateEventCount, 2u);
}

//==============================================================================
// The processor's switch into MONO: the scheduler is reset when the switch is
// requested, learns the keys from the fade-out's MIDI segment by segment
// without its events being applied, drops its tail at the silent point and
// restarts the held note from the active record.
struct HandOverCase
{
    const char* name;
    std::vector<std::vector<TimedMessage>> fadeSegments; // 40 samples each
    int heldNote;                                        // 0: nothing to restart
    // True when the pedal and not a finger holds the note at the silent point.
    bool sustained;
    // Whether the voice is still in its tail just before the tail is discarded.
    bool tailAtSilentPoint;
};

class MonoHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P (MonoHandOver, ActiveRecordAtTheSilentPoint)
{
    const auto& c = GetParam();
    auto mono = makePreparedMono();

    // Tails longer than the fade, so a key let go during it still releases at the silent point.
    for (int channel = 1; channel <= 16; ++channel)
        mono->setChannelReleaseSamples (channel, 10000);

    runMono (*mono, 500, { noteOn (0, 1, 40) }); // held before the switch: never carried over
    // Has to come after the note above and before the fade, so that the ledger learns just the
    // keys played during the fade.
    mono->releaseResources();

    for (const auto& segment : c.fadeSegments)
        runMono (*mono, 40, segment);

    EXPECT_EQ (mono->voiceState == MonoVoiceState::tail, c.tailAtSilentPoint);
    // Must run before the held note is restarted: it ends the tail at once and leaves a held
    // note's record in place.
    mono->discardReleaseTailForPromotion();
    EXPECT_NE (mono->voiceState, MonoVoiceState::tail);
    EXPECT_EQ (mono->tailRemaining, 0u);

    const auto snapshot = mono->getActiveRecordSnapshot();
    // Without an active record the snapshot is all zero, which matches a heldNote of 0.
    EXPECT_EQ (snapshot.note, c.heldNote);
    EXPECT_EQ (snapshot.sustained, c.sustained);
    // A note may be restarted if its key is down or the pedal holds it; either one is enough.
    EXPECT_EQ (snapshot.keyDownCount > 0 || snapshot.sustained, c.heldNote != 0);

    // A discarded tail never reports its end.
    runMono (*mono, 20000, {});
    EXPECT_EQ (mono->traceCount, 0u);
}

// Positions count within their own segment, so a note-off at 5 in the second segment falls on
// sample 45 of the 120-sample fade. Without the pedal it starts a 10000-sample tail there, with
// 10000 - 75 = 9925 samples left at the silent point. In the last case the reset has already
// forgotten key 40, so its note-off finds no key down and starts no tail.
INSTANTIATE_TEST_SUITE_P (
    Cases, MonoHandOver,
    ::testing::Values (
        HandOverCase { "NothingPlayedDuringTheFade", { {}, {}, {} }, 0, false, false },
        HandOverCase { "KeyPressedDuringTheFadeAndHeld", { { noteOn (10, 1, C) }, {}, {} }, C, false, false },
        HandOverCase { "KeyPressedAndReleasedDuringTheFade", { { noteOn (10, 1, C) }, { noteOff (5, 1, C) }, {} },
                       0, false, true },
        HandOverCase { "KeyReleasedUnderThePedal", { { pedal (0, 1, true), noteOn (10, 1, C) }, { noteOff (5, 1, C) }, {} },
                       C, true, false },
        HandOverCase { "NewestOfSeveralHeldKeys", { { noteOn (10, 1, C) }, { noteOn (5, 2, E) }, {} }, E, false, false },
        HandOverCase { "KeyHeldBeforeTheSwitchAndReleasedDuringIt", { { noteOff (10, 1, 40) }, {}, {} },
                       0, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MonoHandOverDetails, DiscardingWithoutATailChangesNothing)
{
    auto mono = makePreparedMono();
    runMono (*mono, 10, { noteOn (0, 1, C) });
    // Acts on a voice in its tail and on nothing else, so a sounding note keeps its state and its
    // record.
    mono->discardReleaseTailForPromotion();
    EXPECT_EQ (mono->voiceState, MonoVoiceState::sounding);
    EXPECT_TRUE (mono->hasActiveRecord());
}

TEST (MonoHandOverDetails, HeldNotesArePublishedFromRecordSnapshots)
{
    auto mono = makePreparedMono();
    runMono (*mono, 10, { noteOn (0, 1, C), noteOn (1, 5, C), noteOn (2, 16, 127), noteOn (3, 2, E), noteOff (4, 2, E) });

    std::vector<int> heldNotes;
    for (int note = 0; note < 128; ++note)
    {
        bool held = false;
        // The same key can be down on several channels but is listed once: C is held on channels 1
        // and 5. E has been let go and is left out.
        for (int channel = 1; channel <= 16; ++channel)
            held = held || mono->getRecordSnapshot (channel, note).keyDownCount > 0;
        if (held)
            heldNotes.push_back (note);
    }

    EXPECT_EQ (heldNotes, (std::vector<int> { C, 127 }));
    EXPECT_EQ (mono->getRecordSnapshot (16, 127).channel, 16);
    EXPECT_EQ (mono->getRecordSnapshot (16, 127).note, 127);

    // Invalid keys give all-zero snapshots, channel and note included.
    for (const auto& [channel, note] : std::vector<std::pair<int, int>> { { 0, 60 }, { 1, 128 }, { 17, 0 }, { 1, -1 } })
    {
        const auto s = mono->getRecordSnapshot (channel, note);
        EXPECT_EQ (s.keyDownCount, 0u);
        EXPECT_EQ (s.serial, 0u);
        EXPECT_EQ (s.channel, 0);
        EXPECT_EQ (s.note, 0);
    }
}

TEST (MonoLifecycle, ResetsKeepWhatTheyShould)
{
    auto mono = makePreparedMono (44100.0);
    // 44 samples at 44.1 kHz is about one millisecond, as is 48 at 48 kHz.
    EXPECT_EQ (mono->runtimeReleaseSamples, 44u);
    mono->setChannelReleaseSamples (3, 777);
    // Three kinds of input in one call: C starts, the note-off for E finds no key down, and the
    // note-on at 200 is too late for 100 samples. The first two are traced, the late one is just
    // counted.
    runMono (*mono, 100, { noteOn (0, 1, C), noteOff (0, 1, E), noteOn (200, 1, E) });
    ASSERT_EQ (mono->lateEventCount, 1u);
    ASSERT_EQ (mono->unknownNoteOffCount, 1u);

    // Passing false wipes the records and the serial counter but keeps the clock, the trace and
    // the counts of irregular input. Passing true sets the clock back to 0 as well.
    mono->clearLedger (false);
    EXPECT_FALSE (mono->hasActiveRecord());
    EXPECT_EQ (mono->serialCounter, 0u);
    EXPECT_EQ (mono->clock, 100u);
    EXPECT_EQ (mono->traceCount, 2u);
    EXPECT_EQ (mono->lateEventCount, 1u);

    mono->clearLedger (true);
    EXPECT_EQ (mono->clock, 0u);

    runMono (*mono, 100, { noteOn (0, 1, C) });
    // Goes further than clearLedger: the trace and both irregular-input counts are emptied too.
    // The release lengths are settings and not playing state, so they stay.
    mono->releaseResources();
    EXPECT_EQ (mono->clock, 0u);
    EXPECT_EQ (mono->traceCount, 0u);
    EXPECT_EQ (mono->lateEventCount, 0u);
    EXPECT_EQ (mono->unknownNoteOffCount, 0u);
    EXPECT_EQ (mono->getEligibleRecordCount(), 0);
    // The array starts at channel 1, so index 2 belongs to channel 3.
    EXPECT_EQ (mono->channelReleaseSamples[2], 777u);
    EXPECT_EQ (mono->runtimeReleaseSamples, 44u);
}

TEST (MonoLifecycle, NewSchedulerIsSilentWithDefaultLengths)
{
    // Built without being prepared, so these are the values a scheduler has before it knows a
    // sample rate.
    auto mono = std::make_unique<MonoVoiceScheduler>();
    EXPECT_EQ (mono->activeRecord, MonoVoiceScheduler::noRecord);
    EXPECT_EQ (mono->voiceState, MonoVoiceState::silent);
    EXPECT_EQ (mono->runtimeReleaseSamples, 48u);
    EXPECT_EQ (mono->minimumReleaseSamples, 48u);
    EXPECT_EQ (mono->getActiveRecordSnapshot().serial, 0u);
    // 16 channels of 128 keys make 2048 records, so the last key of the last channel sits at index
    // 2047, and the two reverse lookups must lead back to it.
    EXPECT_EQ (MonoVoiceScheduler::recordIndex (16, 127), 2047u);
    EXPECT_EQ (MonoVoiceScheduler::recordChannel (2047), 16);
    EXPECT_EQ (MonoVoiceScheduler::recordNote (2047), 127);
}
} // namespace

namespace
{
TEST (MonoLifecycle, InvalidArgumentsToHandlersChangeNothing)
{
    auto mono = quarmelo::test::makePreparedMono();
    mono->handleNoteOn (0, 60, 100);
    mono->handleNoteOn (17, 60, 100);
    mono->handleNoteOn (1, 128, 100);
    mono->handleNoteOff (1, -1);
    mono->handleSustain (0, 127);
    mono->handleAllNotesOff (17);
    mono->handleAllSoundOff (0);
    // Starting from noRecord must be harmless too, since that is the index an invalid key yields.
    mono->startSelected (MonoVoiceScheduler::noRecord, MonoTraceKind::Start, 0);

    EXPECT_EQ (mono->traceCount, 0u);
    EXPECT_EQ (mono->serialCounter, 0u);
    // A note-off with an invalid key is ignored outright and not counted as an unknown one.
    EXPECT_EQ (mono->unknownNoteOffCount, 0u);
    EXPECT_EQ (mono->voiceState, MonoVoiceState::silent);
    EXPECT_EQ (mono->getEligibleRecordCount(), 0);
    EXPECT_FALSE (mono->isSustainDown (0));
    EXPECT_EQ (MonoVoiceScheduler::recordIndex (0, 60), MonoVoiceScheduler::noRecord);
}

TEST (MonoLifecycle, DirectNoteOnVelocityAboveSevenBitsIsCapped)
{
    auto mono = quarmelo::test::makePreparedMono();
    // Called directly because a MIDI data byte cannot exceed 127. Uncapped, 200 / 127 would give a
    // velocity of about 1.57.
    mono->handleNoteOn (1, 60, 200);
    EXPECT_EQ (mono->getActiveRecordSnapshot().velocity, 1.0f);
}
} // namespace
