/*
 * Checks which key a mono voice plays as keys go down and up, and how its release tail is timed.
 * The table cases compare complete event lists: the newest note sounds, and letting it go returns
 * to the newest key still held, or starts a tail when none is left. The detail tests read the
 * serial, velocity and channel that the events carry. The tail tests split the playing over
 * several calls or change release lengths midway, relying on a clock that runs on while the trace
 * holds just the latest call.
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
constexpr auto sustainDown = MonoTraceKind::SustainDown;
constexpr auto sustainUp = MonoTraceKind::SustainUp;
constexpr auto unknown = MonoTraceKind::UnknownNoteOff;

constexpr int C = 60, E = 64, G = 67;

struct MonoCase
{
    const char* name;
    std::vector<TimedMessage> script;
    std::vector<MonoEvent> expected; // {kind, time, note, previous note}
};

class MonoNotePriority : public ::testing::TestWithParam<MonoCase> {};

// One call of 1000 samples at 48 kHz: the release tail is 48 samples.
TEST_P (MonoNotePriority, NewestNoteSoundsAndLetGoReturnsToNewestHeldKey)
{
    auto mono = makePreparedMono();
    // The scheduler is new for each case, so event times equal script positions. The call is long
    // enough for each tail in the table to finish.
    runMono (*mono, 1000, GetParam().script);
    EXPECT_EQ (monoEvents (*mono), GetParam().expected);
}

// A tail begun at 10 ends at 58. A note-on at 30 cuts it short without a TailFinished, while one
// at exactly 58 lets the ending be reported first. When C is pressed twice, the note-off at 20
// lowers its count from 2 to 1 and traces nothing; the one at 30 releases it, and the tail ends at
// 78. A key let go under the pedal traces nothing either. When the pedal goes up, a key held by it
// alone drops out: with C still down the voice moves back to C, otherwise it releases.
INSTANTIATE_TEST_SUITE_P (
    Cases, MonoNotePriority,
    ::testing::Values (
        MonoCase { "CEGThenReleasingGReturnsToE",
                   { noteOn (0, 1, C), noteOn (10, 1, E), noteOn (20, 1, G), noteOff (30, 1, G) },
                   { { start, 0, C, 0 }, { legato, 10, E, C }, { legato, 20, G, E }, { legato, 30, E, G } } },
        MonoCase { "ThenReleasingEAndCReturnsToCAndReleases",
                   { noteOn (0, 1, C), noteOn (10, 1, E), noteOn (20, 1, G), noteOff (30, 1, G),
                     noteOff (40, 1, E), noteOff (50, 1, C) },
                   { { start, 0, C, 0 }, { legato, 10, E, C }, { legato, 20, G, E }, { legato, 30, E, G },
                     { legato, 40, C, E }, { release, 50, C, C }, { tailFinished, 98, 0, 0 } } },
        MonoCase { "NoteOnDuringTailStartsAfreshAndEndsTheTailSilently",
                   { noteOn (0, 1, C), noteOff (10, 1, C), noteOn (30, 1, E) },
                   { { start, 0, C, 0 }, { release, 10, C, C }, { start, 30, E, 0 } } },
        MonoCase { "TailEndingAtANoteOnIsReportedBeforeIt",
                   { noteOn (0, 1, C), noteOff (10, 1, C), noteOn (58, 1, E) },
                   { { start, 0, C, 0 }, { release, 10, C, C }, { tailFinished, 58, 0, 0 }, { start, 58, E, 0 } } },
        MonoCase { "ReleasingAHeldKeyThatIsNotSoundingChangesNothing",
                   { noteOn (0, 1, C), noteOn (10, 1, E), noteOff (20, 1, C) },
                   { { start, 0, C, 0 }, { legato, 10, E, C } } },
        MonoCase { "PedalHoldsReleasedKeysUntilPedalUp",
                   { pedal (0, 1, true), noteOn (1, 1, C), noteOff (2, 1, C), noteOn (3, 1, E),
                     noteOff (4, 1, E), pedal (5, 1, false) },
                   { { sustainDown, 0, 0, 0 }, { start, 1, C, 0 }, { legato, 3, E, C }, { sustainUp, 5, 0, E },
                     { release, 5, E, E }, { tailFinished, 53, 0, 0 } } },
        MonoCase { "PedalUpMovesBackToAKeyStillDown",
                   { noteOn (0, 1, C), pedal (1, 1, true), noteOn (2, 1, E), noteOff (3, 1, E),
                     pedal (4, 1, false) },
                   { { start, 0, C, 0 }, { sustainDown, 1, 0, C }, { legato, 2, E, C }, { sustainUp, 4, 0, E },
                     { legato, 4, C, E } } },
        MonoCase { "SameKeyTwiceNeedsTwoReleases",
                   { noteOn (0, 1, C), noteOn (10, 1, C), noteOff (20, 1, C), noteOff (30, 1, C) },
                   { { start, 0, C, 0 }, { legato, 10, C, C }, { release, 30, C, C }, { tailFinished, 78, 0, 0 } } },
        MonoCase { "NoteOffForAKeyNotDownNamesItAndTheSoundingKey",
                   { noteOn (0, 1, C), noteOff (5, 1, E) },
                   { { start, 0, C, 0 }, { unknown, 5, E, C } } },
        MonoCase { "LetGoReturnsToNewestKeyOnAnyChannel",
                   { noteOn (0, 1, C), noteOn (5, 2, G), noteOn (6, 3, E), noteOff (6, 3, E), noteOff (10, 2, G) },
                   { { start, 0, C, 0 }, { legato, 5, G, C }, { legato, 6, E, G }, { legato, 6, G, E },
                     { legato, 10, C, G } } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MonoNotePriorityDetails, EventsCarryTheKeysSerialVelocityAndChannel)
{
    auto mono = makePreparedMono();
    // C gets serial 1 and E serial 2. Letting E go makes the voice return to C, which adds the
    // third event.
    runMono (*mono, 100, { noteOn (0, 2, C, 127), noteOn (5, 3, E, 64), noteOff (9, 3, E) });

    const auto trace = monoTrace (*mono);
    ASSERT_EQ (trace.size(), 3u);
    EXPECT_EQ (trace[0].serial, 1u);
    EXPECT_EQ (trace[0].velocity, 1.0f);
    EXPECT_EQ (trace[0].channel, 2);
    // Serials follow the order of the note-ons over all channels together, which is what makes the
    // newest held key comparable between channels.
    EXPECT_EQ (trace[1].serial, 2u);
    EXPECT_FLOAT_EQ (trace[1].velocity, 64.0f / 127.0f);
    EXPECT_EQ (trace[1].channel, 3);
    EXPECT_EQ (trace[1].previousChannel, 2);
    EXPECT_EQ (trace[1].previousNote, C);
    // Moving back keeps the serial of C's own note-on.
    EXPECT_EQ (trace[2].kind, legato);
    EXPECT_EQ (trace[2].serial, 1u);
    // The previous key of a move is the one being left, here E on channel 3.
    EXPECT_EQ (trace[2].previousChannel, 3);
}

TEST (MonoNotePriorityDetails, RepeatedKeyCountsItsPresses)
{
    auto mono = makePreparedMono();
    runMono (*mono, 100, { noteOn (0, 1, C), noteOn (1, 1, C, 50) });

    const auto snapshot = mono->getActiveRecordSnapshot();
    // The second press adds to the count of the same record and replaces its serial and velocity,
    // so the key now ranks as new and sounds with the later velocity.
    EXPECT_EQ (snapshot.keyDownCount, 2u);
    EXPECT_EQ (snapshot.serial, 2u);
    EXPECT_FLOAT_EQ (snapshot.velocity, 50.0f / 127.0f);
    EXPECT_EQ (snapshot.note, C);
    EXPECT_EQ (snapshot.channel, 1);
    // Counts keys and not presses, so a key pressed twice is one.
    EXPECT_EQ (mono->getPhysicalKeyCount(), 1);
}

//==============================================================================
TEST (MonoReleaseTail, TailEndsAtTheExactSampleAcrossCalls)
{
    auto mono = makePreparedMono();
    runMono (*mono, 990, { noteOn (0, 1, C) });
    // The note-off falls at 990 + 10 = 1000 on the running clock and the tail ends 48 samples
    // later, at 1048. After both calls the clock stands at 990 + 512 = 1502. The Start belongs to
    // the first call and is no longer in the trace.
    runMono (*mono, 512, { noteOff (10, 1, C) });

    EXPECT_EQ (monoEvents (*mono), (std::vector<MonoEvent> { { release, 1000, C, C }, { tailFinished, 1048, 0, 0 } }));
    EXPECT_EQ (mono->voiceState, vornith::model::MonoVoiceState::silent);
    EXPECT_EQ (mono->clock, 1502u);
}

TEST (MonoReleaseTail, TailEndingExactlyAtTheCallEndIsReportedInThatCall)
{
    auto mono = makePreparedMono();
    // 16 + 48 = 64 is exactly the length of the call. The end of the call counts as part of it, so
    // the voice is already silent when the call returns, not one call later.
    runMono (*mono, 64, { noteOn (0, 1, C), noteOff (16, 1, C) });

    EXPECT_EQ (monoEvents (*mono).back(), (MonoEvent { tailFinished, 64, 0, 0 }));
    EXPECT_EQ (mono->voiceState, vornith::model::MonoVoiceState::silent);
    EXPECT_EQ (mono->tailRemaining, 0u);
}

TEST (MonoReleaseTail, TailUsesItsChannelsLengthAndRestartsWhenItChanges)
{
    auto mono = makePreparedMono();
    mono->setChannelReleaseSamples (2, 300);
    // The release at 10 leaves 90 samples to the end of the call, so 300 - 90 = 210 remain.
    runMono (*mono, 100, { noteOn (0, 2, C), noteOff (10, 2, C) });
    EXPECT_EQ (mono->tailChannel, 2);
    EXPECT_EQ (mono->tailRemaining, 210u);

    mono->setChannelReleaseSamples (1, 5000); // another channel: the tail is unchanged
    EXPECT_EQ (mono->tailRemaining, 210u);
    // The part already played is not deducted: the full 400 samples run again from 100, so the
    // tail ends at 500 and not at the 310 it was heading for.
    mono->setChannelReleaseSamples (2, 400); // restarts from clock 100
    EXPECT_EQ (mono->tailRemaining, 400u);

    runMono (*mono, 1000, {});
    EXPECT_EQ (monoEvents (*mono), (std::vector<MonoEvent> { { tailFinished, 500, 0, 0 } }));
}

TEST (MonoReleaseTail, RuntimeLengthRestartsTheTailAndDropsChannelLengths)
{
    auto mono = makePreparedMono();
    mono->setChannelReleaseSamples (1, 300);
    runMono (*mono, 100, { noteOn (0, 1, C), noteOff (10, 1, C) });

    // The length is raised to the minimum, and the channels' own lengths are set to 0 so that they
    // no longer override it. The running tail, with 210 samples left, restarts at 48 and ends at
    // 100 + 48 = 148.
    mono->setRuntimeReleaseSamples (20); // below the 48-sample minimum
    EXPECT_EQ (mono->runtimeReleaseSamples, 48u);
    EXPECT_EQ (mono->channelReleaseSamples[0], 0u);
    EXPECT_EQ (mono->tailRemaining, 48u);

    runMono (*mono, 100, {});
    EXPECT_EQ (monoEvents (*mono), (std::vector<MonoEvent> { { tailFinished, 148, 0, 0 } }));
}

TEST (MonoReleaseTail, LengthSettingsWhileSilentLeaveNoTail)
{
    auto mono = makePreparedMono();
    mono->setRuntimeReleaseSamples (100);
    mono->setChannelReleaseSamples (1, 100);
    // Channels 0 and 17 lie outside 1 to 16 and are ignored. Without that check they would write
    // outside the array of channel lengths.
    mono->setChannelReleaseSamples (0, 100);
    mono->setChannelReleaseSamples (17, 100);
    // Setting a length restarts a tail that is running but must never start one on a silent voice.
    EXPECT_EQ (mono->tailRemaining, 0u);
    EXPECT_EQ (mono->voiceState, vornith::model::MonoVoiceState::silent);
    EXPECT_EQ (mono->channelReleaseSamples[0], 100u);
}
} // namespace
