/*
 * Plays MIDI messages at awkward positions into a voice scheduler and checks what it records, how
 * many events it counts as late and where its clock ends. Message positions count from the start
 * of a call, while recorded times count from the scheduler's first sample, so an earlier call
 * often moves the clock on and leaves keys held before the call under test. Note-ons and
 * pedal-downs outside the call are dropped, whereas events that can only end sound are moved to a
 * time inside it. The later tests cover calls made straight to the handlers with arguments outside
 * their ranges.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace quarmelo::test;
using vornith::model::TraceKind;

// The far end of the position type: adding a clock or a call length to it as an int would
// overflow.
constexpr int largestPosition = std::numeric_limits<int>::max();

struct IntakeCase
{
    const char* name;
    std::vector<TimedMessage> inOrder;  // added through JUCE, sorted by position
    std::vector<TimedMessage> appended; // appended raw after them, out of order
    // Each entry is kind, slot, absolute sample time and note. Slot 255 marks an event that
    // belongs to a channel and not to a slot.
    std::vector<PolyEvent> expected;
    // Counts moved events as well as dropped ones, so a release applied at the call end still adds
    // one.
    std::uint64_t lateEvents;
};

class PolyMidiIntake : public ::testing::TestWithParam<IntakeCase> {};

// Key 60 is held on slot 0 from a first call of 1000 samples; the call under
// test then covers clock 1000..1256.
TEST_P (PolyMidiIntake, EventsOutsideTheCallAreClampedOrDropped)
{
    const auto& c = GetParam();
    auto poly = makePreparedPoly();
    runPoly (*poly, 1000, { noteOn (0, 1, 60) });

    auto midi = makeMidi (c.inOrder);
    // Adding through JUCE would sort these into place by position, so they go in raw to stay out
    // of order.
    for (const auto& message : c.appended)
        appendRaw (midi, message);

    // The first call recorded the start of key 60, which must not show up among the events
    // compared below.
    poly->clearTrace();
    poly->processBlock (256, midi);

    EXPECT_EQ (polyEvents (*poly), c.expected);
    EXPECT_EQ (poly->lateEventCount, c.lateEvents);
    // The clock moves by the call length alone, 1000 + 256, however far out the messages lie.
    EXPECT_EQ (poly->clock, 1256u);
    EXPECT_TRUE (midi.isEmpty());
}

// Expected times are 1000 plus the position, held within 1000..1256; position 256 still counts as
// in range. A release at 1000 ends 48 samples later at 1048, but one at 1256 ends after the call,
// so no finish is listed. A message behind its predecessor takes the predecessor's time: note-off
// 50 after note-on 100 lands at 1100, and note-off 20 after one already moved to 1256 lands there
// too. Data bytes lose their top bit: 0xBD becomes 61, and 0xC0 becomes controller 64.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolyMidiIntake,
    ::testing::Values (
        IntakeCase { "NoteOnAfterCallEndIsDropped", { noteOn (257, 1, 61) }, {}, {}, 1 },
        IntakeCase { "NoteOnAtCallEndIsInRange", { noteOn (256, 1, 61) }, {},
                     { { TraceKind::StartFree, 1, 1256, 61 } }, 0 },
        IntakeCase { "NoteOffAfterCallEndIsAppliedAtCallEnd", { noteOff (300, 1, 60) }, {},
                     { { TraceKind::Release, 0, 1256, 60 } }, 1 },
        IntakeCase { "ZeroVelocityNoteOnAfterCallEndIsAppliedAtCallEnd", { noteOn (400, 1, 60, 0) }, {},
                     { { TraceKind::Release, 0, 1256, 60 } }, 1 },
        IntakeCase { "AllSoundOffAtLargestPositionIsAppliedAtCallEnd",
                     { controller (largestPosition, 1, 120, 0) }, {},
                     { { TraceKind::AllSoundOff, 255, 1256, 0 }, { TraceKind::SlotClearedBySoundOff, 0, 1256, 60 } }, 1 },
        IntakeCase { "AllNotesOffAfterCallEndIsAppliedAtCallEnd", { controller (1000, 1, 123, 0) }, {},
                     { { TraceKind::AllNotesOff, 255, 1256, 0 }, { TraceKind::Release, 0, 1256, 60 } }, 1 },
        IntakeCase { "PedalUpAfterCallEndIsAppliedAtCallEnd", { pedal (300, 1, false) }, {},
                     { { TraceKind::SustainUp, 255, 1256, 0 } }, 1 },
        IntakeCase { "PedalDownAfterCallEndIsDropped", { pedal (300, 1, true) }, {}, {}, 1 },
        IntakeCase { "OtherControllerAfterCallEndIsDropped", { controller (300, 1, 7, 100) }, {}, {}, 1 },
        IntakeCase { "NegativeNoteOffIsAppliedAtCallStart", { noteOff (-5, 1, 60) }, {},
                     { { TraceKind::Release, 0, 1000, 60 }, { TraceKind::ReleaseFinished, 0, 1048, 60 } }, 1 },
        IntakeCase { "NegativeNoteOnIsDropped", { noteOn (-1, 1, 61) }, {}, {}, 1 },
        IntakeCase { "OutOfOrderNoteOffIsAppliedAtThePreviousEvent", { noteOn (100, 1, 61) }, { noteOff (50, 1, 60) },
                     { { TraceKind::StartFree, 1, 1100, 61 }, { TraceKind::Release, 0, 1100, 60 },
                       { TraceKind::ReleaseFinished, 0, 1148, 60 } }, 1 },
        IntakeCase { "OutOfOrderNoteOnIsDropped", { noteOn (100, 1, 61) }, { noteOn (50, 1, 62) },
                     { { TraceKind::StartFree, 1, 1100, 61 } }, 1 },
        IntakeCase { "OutOfOrderNoteOffAfterCallEndIsAppliedAtCallEnd", { noteOn (100, 1, 61) },
                     { noteOff (400, 1, 60), noteOff (20, 1, 61) },
                     { { TraceKind::StartFree, 1, 1100, 61 }, { TraceKind::Release, 0, 1256, 60 },
                       { TraceKind::Release, 1, 1256, 61 } }, 2 },
        IntakeCase { "DataBytesAreReadAsSevenBits", { { 10, { 0x91, 0xBD, 0xFF } }, { 11, { 0xB1, 0xC0, 0x80 } } }, {},
                     { { TraceKind::StartFree, 1, 1010, 61 }, { TraceKind::SustainUp, 255, 1011, 0 } }, 0 },
        IntakeCase { "TwoByteNoteOffIsIgnored", { { 10, { 0x80, 60 } } }, {}, {}, 0 },
        IntakeCase { "PitchBendAndClockAreIgnored", { { 10, { 0xE0, 0, 64 } }, { 11, { 0xF8 } } }, {}, {}, 0 },
        IntakeCase { "SystemMessageAfterCallEndIsCountedAndDropped", { { 300, { 0xF8 } } }, {}, {}, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

// With length 0 the start and the end are both 500, so position 0 is in range while 5 and 7 are
// late. The late note-off is applied at 500 and the late note-on for 63 is dropped, which gives
// two late events and one new note on slot 2.
TEST (PolyMidiIntakeDetails, ZeroLengthCallAppliesEverythingAtTheCurrentClock)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 500, { noteOn (0, 1, 60), noteOn (0, 1, 62) });

    runPoly (*poly, 0, { noteOn (0, 1, 61), noteOff (5, 1, 60), noteOn (7, 1, 63) });

    EXPECT_EQ (polyEvents (*poly), (std::vector<PolyEvent> { { TraceKind::StartFree, 2, 500, 61 },
                                                             { TraceKind::Release, 0, 500, 60 } }));
    EXPECT_EQ (poly->clock, 500u);
    EXPECT_EQ (poly->lateEventCount, 2u);
}

// The processor hands a stable block's MIDI over as it stands, including the
// all-sound-off it adds at the largest position for channels whose releases
// it had to drop. Whatever can only silence must take effect at the block end,
// so no note is left hanging.
TEST (PolyMidiIntakeDetails, ReleaseTypeEventsBeyondTheBlockEndLeaveNoNoteHanging)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 256, { noteOn (0, 1, 60), noteOn (1, 2, 61), noteOn (2, 3, 62), pedal (3, 3, true) });
    ASSERT_EQ (poly->getActiveVoiceCount(), 3);

    // The last three messages share a position, so their order in the list decides the outcome:
    // the key goes up while the pedal is still down, and the pedal-up then releases it.
    runPoly (*poly, 256, { noteOff (256, 1, 60), controller (largestPosition, 2, 120, 0),
                           noteOff (largestPosition, 3, 62), pedal (largestPosition, 3, false) });

    // Channel 1 released exactly at the end, channel 2 silenced there, and
    // channel 3's key went up under the pedal, then the pedal went up.
    EXPECT_EQ (polyEvents (*poly), (std::vector<PolyEvent> {
                                       { TraceKind::Release, 0, 512, 60 },
                                       { TraceKind::AllSoundOff, 255, 512, 0 },
                                       { TraceKind::SlotClearedBySoundOff, 1, 512, 61 },
                                       { TraceKind::KeyUpSustained, 2, 512, 62 },
                                       { TraceKind::SustainUp, 255, 512, 0 },
                                       { TraceKind::Release, 2, 512, 62 } }));

    // Both tails began at 512 and end 48 samples later at 560. Slot 1 was cleared at once, so it
    // has no tail to finish.
    runPoly (*poly, 256, {});
    EXPECT_EQ (polyEvents (*poly), (std::vector<PolyEvent> { { TraceKind::ReleaseFinished, 0, 560, 60 },
                                                             { TraceKind::ReleaseFinished, 2, 560, 62 } }));
    EXPECT_EQ (poly->getActiveVoiceCount(), 0);
}

// Channels run from 1 to 16, notes from 0 to 127 and slots from 0 to 7, and the calls step just
// outside these ranges. A rejected call must leave no trace entry, use up no voice id and count no
// unknown note-off.
TEST (PolyMidiIntakeDetails, InvalidArgumentsToHandlersChangeNothing)
{
    auto poly = makePreparedPoly();
    poly->handleNoteOn (0, 60, 100);
    poly->handleNoteOn (17, 60, 100);
    poly->handleNoteOn (1, 128, 100);
    poly->handleNoteOn (1, -1, 100);
    poly->handleNoteOff (0, 60);
    poly->handleSustain (17, 127);
    poly->handleAllNotesOff (0);
    poly->handleAllSoundOff (17);
    poly->startVoice (8, 1, 60, 1.0f);
    poly->releaseVoice (8);
    poly->clearVoice (9);

    EXPECT_EQ (poly->traceCount, 0u);
    EXPECT_EQ (poly->getActiveVoiceCount(), 0);
    EXPECT_EQ (poly->voiceIdCounter, 0u);
    EXPECT_EQ (poly->unknownNoteOffCount, 0u);
    EXPECT_EQ (poly->getKeyDownGenerationCount (0, 60), 0);
    EXPECT_FALSE (poly->isSustainDown (0));
    // Reading a slot past the last one gives an empty snapshot.
    EXPECT_EQ (poly->getVoiceSnapshot (8).voiceId, 0u);
    EXPECT_EQ (poly->getVoiceSnapshot (8).state, 0);
}

TEST (PolyMidiIntakeDetails, DirectNoteOnVelocityAboveSevenBitsIsCapped)
{
    auto poly = makePreparedPoly();
    // Uncapped, 255 / 127 would give a gain of about 2.
    poly->handleNoteOn (1, 60, 255);
    EXPECT_EQ (poly->getVoiceSnapshot (0).velocity, 1.0f);
}

TEST (PolyMidiIntakeDetails, UnknownNoteOffIsCountedWithClampedFields)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 10, { noteOff (3, 4, 70) });
    // Channel 40 is recorded as 16 and note 300 as 127, and the event is still counted.
    poly->countUnknownNoteOff (40, 300);

    const auto trace = polyTrace (*poly);
    ASSERT_EQ (trace.size(), 2u);
    EXPECT_EQ (trace[0].kind, TraceKind::UnknownNoteOff);
    EXPECT_EQ (trace[0].channel, 4);
    EXPECT_EQ (trace[0].note, 70);
    EXPECT_EQ (trace[0].voiceIndex, 255);
    EXPECT_EQ (trace[1].channel, 16);
    EXPECT_EQ (trace[1].note, 127);
    EXPECT_EQ (poly->unknownNoteOffCount, 2u);
}
} // namespace
