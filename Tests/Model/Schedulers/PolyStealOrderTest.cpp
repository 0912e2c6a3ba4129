/*
 * Fills the eight slots and checks which one the next note-on takes. A free slot wins; failing
 * that, the slot whose key went up earliest, whether the pedal holds it or it is releasing;
 * failing that, the held key with the earliest start. The table cases read the last start event in
 * the trace, including what it says about the note it replaced. The remaining tests ask the
 * scheduler directly for its choice, and check repeated keys and velocity.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace quarmelo::test;
using vornith::model::TraceKind;

// Eight notes 60..67 on channel 1, one per sample from 0, except that the
// sixth (slot 5, note 65) plays on channel 2 so that its pedal can hold it.
std::vector<TimedMessage> eightHeldNotes (bool sixthOnChannelTwo)
{
    std::vector<TimedMessage> script;

    for (int i = 0; i < 8; ++i)
        script.push_back (noteOn (i, (i == 5 && sixthOnChannelTwo) ? 2 : 1, 60 + i));

    return script;
}

std::vector<TimedMessage> join (std::vector<TimedMessage> a, const std::vector<TimedMessage>& b)
{
    // Nothing is sorted here, so in a joined script a pedal at position 0 can stand after notes up
    // to position 7.
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

struct StealCase
{
    const char* name;
    std::vector<TimedMessage> script;
    TraceKind kind;
    int slot;
    // The three previous fields describe the note that lost its slot; they are all 0 when the slot
    // was free.
    int previousNote;
    int previousChannel;
    // Ids are handed out from 1 in start order, so the first note on slot 5 has id 6.
    std::uint32_t previousVoiceId;
};

class PolyStealOrder : public ::testing::TestWithParam<StealCase> {};

TEST_P (PolyStealOrder, LastNoteOnTakesTheExpectedSlot)
{
    const auto& c = GetParam();
    auto poly = makePreparedPoly();

    // Long tails, so that released slots are still releasing when stolen.
    for (int channel = 1; channel <= 16; ++channel)
        poly->setChannelReleaseSamples (channel, 100000);

    runPoly (*poly, 1000, c.script);

    const auto trace = polyTrace (*poly);
    // The search runs from the back because the trace also holds the starts that filled the slots,
    // and only the newest one is under test.
    const auto lastStart = std::find_if (trace.rbegin(), trace.rend(), [] (const auto& e)
    {
        return e.kind == TraceKind::StartFree || e.kind == TraceKind::StartSteal;
    });

    // Without a match the iterator must not be dereferenced, so the test stops here.
    ASSERT_NE (lastStart, trace.rend());
    EXPECT_EQ (lastStart->kind, c.kind);
    EXPECT_EQ (lastStart->voiceIndex, c.slot);
    EXPECT_EQ (lastStart->previousNote, c.previousNote);
    EXPECT_EQ (lastStart->previousChannel, c.previousChannel);
    EXPECT_EQ (lastStart->previousVoiceId, c.previousVoiceId);

    // The new note's id is the next one handed out, in both id fields.
    EXPECT_EQ (lastStart->voiceId, poly->voiceIdCounter);
    EXPECT_EQ (lastStart->value, poly->voiceIdCounter);
    EXPECT_EQ (poly->getVoiceSnapshot ((std::size_t) c.slot).voiceId, poly->voiceIdCounter);
}

// Key-up times compare across states: slot 5, held by the pedal since 100, goes before slot 2,
// released at 200, and with the times swapped slot 2 goes first. At equal times slot 2 wins as the
// lower index. A key that is up also loses to no older held key: slot 6, up at 50, is taken
// although slot 0 started at 0. In the earliest-start case note 70 steals the releasing slot 0 at
// 200, so at 210 the oldest held key is slot 1 with id 2.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolyStealOrder,
    ::testing::Values (
        StealCase { "NinthNoteStealsEarliestStart",
                    join (eightHeldNotes (false), { noteOn (8, 1, 72) }),
                    TraceKind::StartSteal, 0, 60, 1, 1 },
        StealCase { "SustainedSlotWithEarlierKeyUpBeforeReleasingOne",
                    join (eightHeldNotes (true), { pedal (0, 2, true), noteOff (100, 2, 65),
                                                   noteOff (200, 1, 62), noteOn (300, 1, 72) }),
                    TraceKind::StartSteal, 5, 65, 2, 6 },
        StealCase { "ReleasingSlotWithEarlierKeyUpBeforeSustainedOne",
                    join (eightHeldNotes (true), { pedal (0, 2, true), noteOff (100, 1, 62),
                                                   noteOff (200, 2, 65), noteOn (300, 1, 72) }),
                    TraceKind::StartSteal, 2, 62, 1, 3 },
        StealCase { "EqualKeyUpTimesGoToLowerIndex",
                    join (eightHeldNotes (true), { pedal (0, 2, true), noteOff (100, 2, 65),
                                                   noteOff (100, 1, 62), noteOn (300, 1, 72) }),
                    TraceKind::StartSteal, 2, 62, 1, 3 },
        StealCase { "KeyUpSlotBeforeOlderKeyDownSlot",
                    join (eightHeldNotes (false), { noteOff (50, 1, 66), noteOn (60, 1, 72) }),
                    TraceKind::StartSteal, 6, 66, 1, 7 },
        StealCase { "EarliestStartNotLowestIndex",
                    join (eightHeldNotes (false), { noteOff (10, 1, 60), noteOn (200, 1, 70),
                                                    noteOn (210, 1, 71) }),
                    TraceKind::StartSteal, 1, 61, 1, 2 },
        StealCase { "FreeSlotBeforeReleasingOne",
                    { noteOn (0, 1, 60), noteOn (1, 1, 61), noteOn (2, 1, 62), noteOff (3, 1, 60),
                      noteOn (4, 1, 63) },
                    TraceKind::StartFree, 3, 0, 0, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// In the earliest-start case slot 0 is restarted later than slot 1, so slot 1
// holds the earliest start although a lower slot exists.
TEST (PolyStealOrderDetails, RestartedSlotIsNoLongerTheOldest)
{
    auto poly = makePreparedPoly();
    std::vector<TimedMessage> script;

    // The default tail is used here, so slot 0 is free again by 100 and is restarted without a
    // steal.
    for (int i = 0; i < 8; ++i)
        script.push_back (noteOn (i, 1, 60 + i));

    script.push_back (noteOff (10, 1, 60)); // slot 0 released; its 48-sample tail ends at 58
    script.push_back (noteOn (100, 1, 70)); // takes slot 0 again, free
    runPoly (*poly, 200, script);

    EXPECT_EQ (poly->getVoiceSnapshot (0).startSample, 100u);
    // All eight keys are down, and slot 1 started at 1 while slot 0 now starts at 100.
    EXPECT_EQ (poly->chooseVoice(), 1u);
}

TEST (PolyStealOrderDetails, RepeatedKeyTakesSlotsOfItsOwnAndNoteOffReleasesOldestCopy)
{
    auto poly = makePreparedPoly();

    runPoly (*poly, 10, { noteOn (0, 1, 60), noteOn (5, 1, 60) });
    EXPECT_EQ (poly->getKeyDownGenerationCount (1, 60), 2);
    EXPECT_EQ (poly->getActiveVoiceCount(), 2);

    // Position 0 of the second call is clock 10. That call ends at 20, before the 48-sample tail
    // does, so slot 0 is still releasing when its state is read.
    runPoly (*poly, 10, { noteOff (0, 1, 60) });
    EXPECT_EQ (poly->getKeyDownGenerationCount (1, 60), 1);
    EXPECT_EQ (polyEvents (*poly), (std::vector<PolyEvent> { { TraceKind::Release, 0, 10, 60 } }));
    EXPECT_EQ (poly->getVoiceSnapshot (0).state, vornith::model::SlotState::releasing);
    EXPECT_EQ (poly->getVoiceSnapshot (1).state, vornith::model::SlotState::keyDown);
    // The result is a slot index and not a voice id: the copy left on slot 1 has id 2.
    EXPECT_EQ (poly->findOldestKeyDownGeneration (1, 60), 1u);
}

TEST (PolyStealOrderDetails, NoteOnVelocityMapsToUnitRangeAndZeroVelocityIsNoteOff)
{
    auto poly = makePreparedPoly();

    // Velocity is divided by 127, so 127 gives exactly 1. The third message has velocity 0 and
    // must release slot 0 instead of starting a third note.
    runPoly (*poly, 10, { noteOn (0, 1, 60, 127), noteOn (1, 1, 61, 1), noteOn (2, 1, 60, 0) });

    const auto trace = polyTrace (*poly);
    ASSERT_EQ (trace.size(), 3u);
    EXPECT_EQ (trace[0].velocity, 1.0f);
    EXPECT_FLOAT_EQ (trace[1].velocity, 1.0f / 127.0f);
    EXPECT_EQ (trace[2].kind, TraceKind::Release);
    EXPECT_EQ (trace[2].voiceIndex, 0);
}
} // namespace
