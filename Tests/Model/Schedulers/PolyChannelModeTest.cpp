/*
 * Sends controller 123 or 120 to a poly scheduler and checks the events and the slots that remain.
 * All Notes Off turns the held and sustained slots of its channel into releasing ones, while All
 * Sound Off frees that channel's slots at once, tails included. The table cases end while tails
 * are still running; the detail tests look at the ids the events carry and at a pedal that goes up
 * afterwards.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::model::TraceKind;

constexpr auto startFree = TraceKind::StartFree;
constexpr auto keyUpSustained = TraceKind::KeyUpSustained;
constexpr auto release = TraceKind::Release;
constexpr auto sustainDown = TraceKind::SustainDown;
constexpr auto allNotesOff = TraceKind::AllNotesOff;
constexpr auto allSoundOff = TraceKind::AllSoundOff;
constexpr auto cleared = TraceKind::SlotClearedBySoundOff;

// Controllers 123 and 120 are the MIDI numbers for All Notes Off and All Sound Off.
TimedMessage allNotesOffAt (int position, int channel) { return controller (position, channel, 123, 0); }
TimedMessage allSoundOffAt (int position, int channel) { return controller (position, channel, 120, 0); }

struct ChannelModeCase
{
    const char* name;
    std::vector<TimedMessage> script;
    // Fields are kind, slot, time and note. An event that concerns a whole channel has slot 255
    // and note 0.
    std::vector<PolyEvent> expected;
    // Includes slots that are still releasing, not just those with a key down.
    int activeAfter;
};

class PolyChannelModes : public ::testing::TestWithParam<ChannelModeCase> {};

// Tails of 500 samples outlast the 100-sample call, so releasing slots stay visible.
TEST_P (PolyChannelModes, TraceAndSlotsAfterChannelModeMessage)
{
    const auto& c = GetParam();
    auto poly = makePreparedPoly();
    poly->setChannelReleaseSamples (1, 500);
    poly->setChannelReleaseSamples (2, 500);

    runPoly (*poly, 100, c.script);

    EXPECT_EQ (polyEvents (*poly), c.expected);
    EXPECT_EQ (poly->getActiveVoiceCount(), c.activeAfter);
    EXPECT_FALSE (poly->isSustainDown (1)); // both messages clear the pedal, without a pedal-up event
}

// In the first case All Notes Off releases slots 0 and 1, and together with channel 2's slot 2
// that makes three active. In the third, slot 0 is still in its tail, so the next notes take the
// free slots 1 and 2; All Sound Off then clears 0, 1 and 2 in slot order, whether releasing, down
// or sustained, and leaves slot 3 of channel 2. A slot that is already releasing gets no second
// release from All Notes Off.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolyChannelModes,
    ::testing::Values (
        ChannelModeCase { "AllNotesOffReleasesHeldAndSustainedKeysOfItsChannel",
                          { pedal (0, 1, true), noteOn (1, 1, 60), noteOn (2, 1, 61), noteOff (3, 1, 61),
                            noteOn (4, 2, 62), allNotesOffAt (10, 1) },
                          { { sustainDown, 255, 0, 0 }, { startFree, 0, 1, 60 }, { startFree, 1, 2, 61 },
                            { keyUpSustained, 1, 3, 61 }, { startFree, 2, 4, 62 }, { allNotesOff, 255, 10, 0 },
                            { release, 0, 10, 60 }, { release, 1, 10, 61 } },
                          3 },
        ChannelModeCase { "AllNotesOffLeavesReleasingTailsAlone",
                          { noteOn (0, 1, 60), noteOff (5, 1, 60), allNotesOffAt (10, 1) },
                          { { startFree, 0, 0, 60 }, { release, 0, 5, 60 }, { allNotesOff, 255, 10, 0 } },
                          1 },
        ChannelModeCase { "AllSoundOffFreesEverySlotOfItsChannelAtOnce",
                          { noteOn (0, 1, 62), noteOff (1, 1, 62), pedal (2, 1, true), noteOn (3, 1, 60),
                            noteOn (4, 1, 61), noteOff (5, 1, 61), noteOn (6, 2, 70), allSoundOffAt (10, 1) },
                          { { startFree, 0, 0, 62 }, { release, 0, 1, 62 }, { sustainDown, 255, 2, 0 },
                            { startFree, 1, 3, 60 }, { startFree, 2, 4, 61 }, { keyUpSustained, 2, 5, 61 },
                            { startFree, 3, 6, 70 }, { allSoundOff, 255, 10, 0 }, { cleared, 0, 10, 62 },
                            { cleared, 1, 10, 60 }, { cleared, 2, 10, 61 } },
                          1 },
        ChannelModeCase { "AllSoundOffOfAnotherChannelTouchesNothing",
                          { noteOn (0, 1, 60), allSoundOffAt (5, 2) },
                          { { startFree, 0, 0, 60 }, { allSoundOff, 255, 5, 0 } },
                          1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PolyChannelModeDetails, ChannelModeEventsNameTheirChannelAndClearedSlotsTheirNote)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 10, { noteOn (0, 5, 64, 127), allSoundOffAt (1, 5) });

    const auto trace = polyTrace (*poly);
    ASSERT_EQ (trace.size(), 3u);
    EXPECT_EQ (trace[1].channel, 5);
    // The message concerns a channel and not a single voice, so its id is 0.
    EXPECT_EQ (trace[1].voiceId, 0u);
    EXPECT_EQ (trace[2].kind, cleared);
    // The id has to be taken from the slot before it is freed, so that whoever reads the trace can
    // match the clearing to the note that started. The value field repeats it.
    EXPECT_EQ (trace[2].voiceId, trace[0].voiceId);
    EXPECT_EQ (trace[2].value, trace[0].voiceId);
    EXPECT_EQ (trace[2].velocity, 1.0f);
    EXPECT_EQ (trace[2].channel, 5);
    EXPECT_EQ (poly->getVoiceSnapshot (0).state, vornith::model::SlotState::free);
}

TEST (PolyChannelModeDetails, AfterAllNotesOffAPedalUpHasNothingLeftToRelease)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 100, { pedal (0, 1, true), noteOn (1, 1, 60), noteOff (2, 1, 60), allNotesOffAt (3, 1),
                           pedal (4, 1, false) });

    // The release comes from All Notes Off at 3, so the default 48-sample tail ends at 51.
    EXPECT_EQ (polyEvents (*poly).back(), (PolyEvent { TraceKind::ReleaseFinished, 0, 51, 60 }));

    int releases = 0;
    for (const auto& e : polyEvents (*poly))
        releases += e.kind == release ? 1 : 0;

    // The pedal-up at 4 finds the slot already releasing and must not release it again.
    EXPECT_EQ (releases, 1);
}
} // namespace
