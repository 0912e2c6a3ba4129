/*
 * Plays short MIDI scripts containing controller 123 or 120 into a prepared mono scheduler, then
 * compares the traced events and the remaining active note with worked-out lists. Each table case
 * runs in one call of 1000 samples, long enough for a 48-sample tail begun in the script to end
 * inside it. The detail tests play in two calls, so that they can read the key ledger between
 * them. Each call's trace starts empty, but event times follow a clock that runs on across calls,
 * while script positions count from the start of their own call.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::model::MonoTraceKind;

constexpr auto start = MonoTraceKind::Start;
constexpr auto legato = MonoTraceKind::LegatoTransfer;
constexpr auto release = MonoTraceKind::Release;
constexpr auto tailFinished = MonoTraceKind::TailFinished;
constexpr auto clearedBySoundOff = MonoTraceKind::ActiveClearedBySoundOff;
constexpr auto sustainDown = MonoTraceKind::SustainDown;
constexpr auto allNotesOff = MonoTraceKind::AllNotesOff;
constexpr auto allSoundOff = MonoTraceKind::AllSoundOff;

constexpr int C = 60, E = 64;

// In the MIDI standard, controller 123 is All Notes Off and 120 is All Sound Off, both sent with
// value 0.
TimedMessage allNotesOffAt (int position, int channel) { return controller (position, channel, 123, 0); }
TimedMessage allSoundOffAt (int position, int channel) { return controller (position, channel, 120, 0); }

struct ChannelModeCase
{
    const char* name;
    std::vector<TimedMessage> script;
    std::vector<MonoEvent> expected; // {kind, time, note, previous note}
    // Compared with hasActiveRecord() at the end of the call. A key kept only by the pedal still
    // counts as active, as the first case shows; a released one does not.
    bool heldAfter;
};

class MonoChannelModes : public ::testing::TestWithParam<ChannelModeCase> {};

TEST_P (MonoChannelModes, TraceAfterChannelModeMessage)
{
    auto mono = makePreparedMono();
    runMono (*mono, 1000, GetParam().script);
    EXPECT_EQ (monoEvents (*mono), GetParam().expected);
    EXPECT_EQ (mono->hasActiveRecord(), GetParam().heldAfter);
}

// The message itself is traced first, with the note sounding at that moment as its previous note,
// even when it targets another channel; in the last case only a tail runs at 10, so that note is
// 0. With E held on channel 2 and C sounding on channel 1, All Notes Off at 5 moves to E by
// legato, while All Sound Off at 5 first cuts C and so has to restart E with a Start. All Sound
// Off leaves no tail behind on its own channel.
INSTANTIATE_TEST_SUITE_P (
    Cases, MonoChannelModes,
    ::testing::Values (
        ChannelModeCase { "AllNotesOffWithPedalDownOnlyTurnsKeysIntoSustainedOnes",
                          { pedal (0, 1, true), noteOn (1, 1, C), noteOn (2, 1, E), allNotesOffAt (3, 1) },
                          { { sustainDown, 0, 0, 0 }, { start, 1, C, 0 }, { legato, 2, E, C }, { allNotesOff, 3, 0, E } },
                          true },
        ChannelModeCase { "AllNotesOffWithPedalUpReleasesTheSoundingKey",
                          { noteOn (0, 1, C), allNotesOffAt (5, 1) },
                          { { start, 0, C, 0 }, { allNotesOff, 5, 0, C }, { release, 5, C, C }, { tailFinished, 53, 0, 0 } },
                          false },
        ChannelModeCase { "AllNotesOffMovesToAKeyHeldOnAnotherChannel",
                          { noteOn (0, 2, E), noteOn (1, 1, C), allNotesOffAt (5, 1) },
                          { { start, 0, E, 0 }, { legato, 1, C, E }, { allNotesOff, 5, 0, C }, { legato, 5, E, C } },
                          true },
        ChannelModeCase { "AllNotesOffOfAnotherChannelChangesNothing",
                          { noteOn (0, 1, C), allNotesOffAt (5, 2) },
                          { { start, 0, C, 0 }, { allNotesOff, 5, 0, C } },
                          true },
        ChannelModeCase { "AllSoundOffOnSoundingChannelRestartsKeyOfAnotherChannel",
                          { noteOn (0, 2, E), noteOn (1, 1, C), allSoundOffAt (5, 1) },
                          { { start, 0, E, 0 }, { legato, 1, C, E }, { allSoundOff, 5, 0, C },
                            { clearedBySoundOff, 5, C, C }, { start, 5, E, C } },
                          true },
        ChannelModeCase { "AllSoundOffOnSoundingChannelStopsWithoutTail",
                          { noteOn (0, 1, C), allSoundOffAt (5, 1) },
                          { { start, 0, C, 0 }, { allSoundOff, 5, 0, C }, { clearedBySoundOff, 5, C, C } },
                          false },
        ChannelModeCase { "AllSoundOffOfAnotherChannelLeavesTheTailRunning",
                          { noteOn (0, 1, C), noteOff (5, 1, C), allSoundOffAt (10, 2) },
                          { { start, 0, C, 0 }, { release, 5, C, C }, { allSoundOff, 10, 0, 0 },
                            { tailFinished, 53, 0, 0 } },
                          false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MonoChannelModeDetails, AllNotesOffWithPedalDownKeepsThePedalAndTheHeldSet)
{
    auto mono = makePreparedMono();
    runMono (*mono, 10, { pedal (0, 1, true), noteOn (1, 1, C), noteOn (2, 1, E), allNotesOffAt (3, 1) });

    EXPECT_TRUE (mono->isSustainDown (1));
    // No key counts as physically down any more, yet both records stay eligible because the pedal
    // holds them.
    EXPECT_EQ (mono->getPhysicalKeyCount(), 0);
    EXPECT_EQ (mono->getEligibleRecordCount(), 2);
    EXPECT_TRUE (mono->getRecordSnapshot (1, C).sustained);

    // The pedal going up then lets everything go.
    runMono (*mono, 100, { pedal (0, 1, false) });
    // The first call took 10 samples, so the pedal goes up at 10 and the tail ends at 10 + 48 =
    // 58. C loses its hold in the same step as E, so there is a single release and no legato back
    // to C.
    EXPECT_EQ (monoEvents (*mono), (std::vector<MonoEvent> { { MonoTraceKind::SustainUp, 10, 0, E },
                                                             { release, 10, E, E }, { tailFinished, 58, 0, 0 } }));
}

TEST (MonoChannelModeDetails, AllSoundOffClearsTheChannelAndReportsTheNoteAsItWas)
{
    auto mono = makePreparedMono();
    // E is pressed, let go under the pedal and pressed again at velocity 90 after key 70 on
    // channel 4. That leaves E on channel 3 as the newest note, with 70 as the only key outside
    // the channel about to be cleared.
    runMono (*mono, 10, { pedal (0, 3, true), noteOn (1, 3, C, 127), noteOn (2, 3, E, 100), noteOff (3, 3, E),
                          noteOn (4, 4, 70), noteOn (5, 3, E, 90) });
    // Read before the message arrives, because the clearing wipes E's record.
    const auto serialBefore = mono->getActiveRecordSnapshot().serial;

    runMono (*mono, 10, { allSoundOffAt (0, 3) });

    const auto trace = monoTrace (*mono);
    ASSERT_EQ (trace.size(), 3u);
    EXPECT_EQ (trace[1].kind, clearedBySoundOff);
    // The event has to carry the serial, velocity and channel that the note had before its record
    // was wiped.
    EXPECT_EQ (trace[1].serial, serialBefore);
    EXPECT_FLOAT_EQ (trace[1].velocity, 90.0f / 127.0f);
    EXPECT_EQ (trace[1].channel, 3);
    // Key 70 takes over with a Start, since the sound was cut, but the event still names E on
    // channel 3 as the note it follows.
    EXPECT_EQ (trace[2].kind, start);
    EXPECT_EQ (trace[2].channel, 4);
    EXPECT_EQ (trace[2].note, 70);
    EXPECT_EQ (trace[2].previousChannel, 3);
    EXPECT_EQ (trace[2].previousNote, E);

    EXPECT_FALSE (mono->isSustainDown (3));
    // A wiped record has serial 0. The pedal and both keys of channel 3 are gone, while the press
    // on channel 4 keeps its count of 1.
    EXPECT_EQ (mono->getRecordSnapshot (3, C).serial, 0u);
    EXPECT_EQ (mono->getRecordSnapshot (3, E).keyDownCount, 0u);
    EXPECT_EQ (mono->getRecordSnapshot (4, 70).keyDownCount, 1u);
}
} // namespace
