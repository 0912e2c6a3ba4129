/*
 * Checks that the poly scheduler's counters stop at their limits, that a full trace does not stop
 * playing, and what stays in its slots after resets and a switch into poly mode. Counters are
 * written directly to just below their maximum, and a few messages then carry them to it. The
 * hand-over test follows a fixed order: reset, play the fade in 40-sample calls, drop the
 * releasing slots, then read what is left to restart.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using namespace quarmelo::test;
using vornith::model::MidiVoiceScheduler;
using vornith::model::SlotState;
using vornith::model::TraceKind;

constexpr auto uint32Max = std::numeric_limits<std::uint32_t>::max();
constexpr auto uint64Max = std::numeric_limits<std::uint64_t>::max();

struct CounterCase
{
    const char* name;
    // Runs before the script and leaves its counter one step below the limit.
    std::function<void (MidiVoiceScheduler&)> nearLimit;
    std::vector<TimedMessage> script;
    // Returns 64 bits for each counter, so the 32-bit voice id can share the comparison with the
    // others.
    std::function<std::uint64_t (const MidiVoiceScheduler&)> counter;
    std::uint64_t limit;
};

class PolyCounterSaturation : public ::testing::TestWithParam<CounterCase> {};

// Irregular input can raise a counter as often as it likes: it stops at its
// largest value, so note ids never wrap onto one still sounding.
TEST_P (PolyCounterSaturation, CounterStopsAtItsLimit)
{
    const auto& c = GetParam();
    auto poly = makePreparedPoly();
    c.nearLimit (*poly);
    runPoly (*poly, 10, c.script);
    EXPECT_EQ (c.counter (*poly), c.limit);
}

// Each script has three messages that raise the counter: the first brings it to its limit and the
// other two must leave it there. For late events the positions 20, 30 and 40 all lie beyond the
// 10-sample call.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolyCounterSaturation,
    ::testing::Values (
        CounterCase { "VoiceIdCounter", [] (MidiVoiceScheduler& p) { p.voiceIdCounter = uint32Max - 1; },
                      { noteOn (0, 1, 60), noteOn (1, 1, 61), noteOn (2, 1, 62) },
                      [] (const MidiVoiceScheduler& p) { return (std::uint64_t) p.voiceIdCounter; }, uint32Max },
        CounterCase { "SerialCounter", [] (MidiVoiceScheduler& p) { p.serialCounter = uint64Max - 1; },
                      { noteOn (0, 1, 60), noteOn (1, 1, 61), noteOn (2, 1, 62) },
                      [] (const MidiVoiceScheduler& p) { return p.serialCounter; }, uint64Max },
        CounterCase { "UnknownNoteOffCount", [] (MidiVoiceScheduler& p) { p.unknownNoteOffCount = uint64Max - 1; },
                      { noteOff (0, 1, 60), noteOff (1, 1, 61), noteOff (2, 1, 62) },
                      [] (const MidiVoiceScheduler& p) { return p.unknownNoteOffCount; }, uint64Max },
        CounterCase { "LateEventCount", [] (MidiVoiceScheduler& p) { p.lateEventCount = uint64Max - 1; },
                      { noteOn (20, 1, 60), noteOn (30, 1, 61), noteOn (40, 1, 62) },
                      [] (const MidiVoiceScheduler& p) { return p.lateEventCount; }, uint64Max }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PolyCounters, SaturatedIdIsHandedToEveryLaterNote)
{
    auto poly = makePreparedPoly();
    poly->voiceIdCounter = uint32Max - 1;
    runPoly (*poly, 10, { noteOn (0, 1, 60), noteOn (1, 1, 61) });

    const auto trace = polyTrace (*poly);
    ASSERT_EQ (trace.size(), 2u);
    EXPECT_EQ (trace[0].voiceId, uint32Max);
    // Both notes share one id once the counter is full. A wrap would have given the second note 0,
    // the id that a free slot shows.
    EXPECT_EQ (trace[1].voiceId, uint32Max);
    EXPECT_NE (trace[1].voiceId, 0u);
}

TEST (PolyCounters, FullTraceKeepsChangingStateAndCountsWhatItDrops)
{
    auto poly = makePreparedPoly();
    poly->clearTrace();

    // The handler is called directly because runPoly starts each call with an empty trace. A
    // pedal-down is traced even when the pedal is already down, so exactly three events find no
    // room.
    for (std::size_t i = 0; i < MidiVoiceScheduler::traceCapacity + 3; ++i)
        poly->handleSustain (1, 127);

    EXPECT_EQ (poly->traceCount, MidiVoiceScheduler::traceCapacity);
    EXPECT_EQ (poly->droppedTraceCount, 3u);
    EXPECT_EQ (poly->trace[MidiVoiceScheduler::traceCapacity - 1].kind, TraceKind::SustainDown);

    // The note takes a slot although its event is dropped.
    poly->handleNoteOn (1, 60, 100);
    EXPECT_EQ (poly->getKeyDownVoiceCount(), 1);
    EXPECT_EQ (poly->droppedTraceCount, 4u);

    poly->droppedTraceCount = uint64Max;
    // With the pedal down this note-off makes the slot sustained, which is a traced event in poly.
    // It is dropped as well, but the count is already at its maximum and must not wrap to 0.
    poly->handleNoteOff (1, 60);
    EXPECT_EQ (poly->droppedTraceCount, uint64Max);
    EXPECT_EQ (poly->getSustainedVoiceCount(), 1);

    poly->clearTrace();
    EXPECT_EQ (poly->traceCount, 0u);
    EXPECT_EQ (poly->droppedTraceCount, 0u);
}

//==============================================================================
// The processor's switch into POLY: the scheduler is reset when the switch is
// requested and learns the keys from the fade-out's MIDI segment by segment
// without its events being applied. At the silent point release tails are
// dropped and every slot still down or sustained restarts on its voice.
TEST (PolyHandOver, SilentPointKeepsHeldAndSustainedSlotsOnly)
{
    auto poly = makePreparedPoly();
    // Far longer than the 120-sample fade, so a key let go during it is still releasing at the
    // silent point.
    poly->setChannelReleaseSamples (1, 10000);
    runPoly (*poly, 500, { noteOn (0, 1, 40) }); // held before the switch: never carried over
    // Empties the slots and restarts the ids, so the first note of the fade gets slot 0 and id 1.
    poly->releaseResources();

    runPoly (*poly, 40, { noteOn (5, 1, 60, 127), noteOn (6, 1, 62) });
    // Key 64 is let go under channel 2's pedal and becomes sustained. Key 62 is on channel 1,
    // where no pedal is down, so it releases.
    runPoly (*poly, 40, { pedal (0, 2, true), noteOn (1, 2, 64, 64), noteOff (2, 2, 64), noteOff (3, 1, 62) });
    // Key 40 was forgotten by the reset, so its note-off takes no slot and changes none.
    runPoly (*poly, 40, { noteOff (0, 1, 40) });
    ASSERT_EQ (poly->getActiveVoiceCount(), 3);
    ASSERT_EQ (poly->getVoiceSnapshot (1).state, SlotState::releasing);

    // The last segment traced an unknown note-off. Clearing it first means that whatever is in the
    // trace afterwards could come from the discard alone.
    poly->clearTrace();
    poly->discardReleasingVoicesForPromotion();
    EXPECT_EQ (poly->traceCount, 0u);

    struct Held { int slot; std::uint8_t state; int note; int channel; float velocity; std::uint32_t voiceId; };
    // Slots keep their places: 60 stays in slot 0 with id 1, and 64 stays in slot 2 with id 3 and
    // velocity 64 / 127. Slot 1, where 62 was releasing, is freed between them and reads as all
    // zero.
    for (const auto& h : { Held { 0, SlotState::keyDown, 60, 1, 1.0f, 1 },
                           Held { 1, SlotState::free, 0, 0, 0.0f, 0 },
                           Held { 2, SlotState::sustained, 64, 2, 64.0f / 127.0f, 3 } })
    {
        const auto s = poly->getVoiceSnapshot ((std::size_t) h.slot);
        EXPECT_EQ (s.state, h.state) << "slot " << h.slot;
        EXPECT_EQ (s.note, h.note) << "slot " << h.slot;
        EXPECT_EQ (s.channel, h.channel) << "slot " << h.slot;
        EXPECT_FLOAT_EQ (s.velocity, h.velocity) << "slot " << h.slot;
        EXPECT_EQ (s.voiceId, h.voiceId) << "slot " << h.slot;
    }

    // The editor is shown the keys that are down.
    int keysDown = 0;
    // The sustained slot 2 is not counted, since its key is up.
    for (std::size_t slot = 0; slot < 8; ++slot)
        keysDown += poly->getVoiceSnapshot (slot).state == SlotState::keyDown ? 1 : 0;
    EXPECT_EQ (keysDown, 1);

    // The dropped tail never reports its end.
    runPoly (*poly, 20000, {});
    EXPECT_EQ (poly->traceCount, 0u);
}

TEST (PolyHandOver, ClearVoiceFreesOneSlotWithoutAnEvent)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 10, { noteOn (0, 1, 60), noteOn (0, 1, 61) });
    poly->clearTrace();
    // Frees the slot whatever its state, here with its key still down, and leaves its neighbour
    // alone.
    poly->clearVoice (1);
    EXPECT_EQ (poly->traceCount, 0u);
    EXPECT_EQ (poly->getVoiceSnapshot (1).state, SlotState::free);
    EXPECT_EQ (poly->getVoiceSnapshot (1).voiceId, 0u);
    EXPECT_EQ (poly->getVoiceSnapshot (0).state, SlotState::keyDown);
}

TEST (PolyLifecycle, ResetsKeepWhatTheyShould)
{
    auto poly = makePreparedPoly();
    poly->setChannelReleaseSamples (3, 777);
    // The pedal, the start of 60 and the unknown note-off of 61 are traced, which gives three
    // events. The note-on at 200 is past the 100-sample call, so it is counted as late without an
    // event or a slot.
    runPoly (*poly, 100, { pedal (0, 1, true), noteOn (0, 1, 60), noteOff (0, 1, 61), noteOn (200, 1, 62) });
    ASSERT_EQ (poly->lateEventCount, 1u);

    // Passing false empties the slots, pedals, ids and serials but keeps the clock, the trace and
    // the irregular-input counts. Passing true also sets the clock to 0.
    poly->clearAllState (false);
    EXPECT_EQ (poly->getActiveVoiceCount(), 0);
    EXPECT_FALSE (poly->isSustainDown (1));
    EXPECT_EQ (poly->voiceIdCounter, 0u);
    EXPECT_EQ (poly->serialCounter, 0u);
    EXPECT_EQ (poly->clock, 100u);
    EXPECT_EQ (poly->traceCount, 3u);
    EXPECT_EQ (poly->lateEventCount, 1u);
    EXPECT_EQ (poly->unknownNoteOffCount, 1u);

    poly->clearAllState (true);
    EXPECT_EQ (poly->clock, 0u);

    runPoly (*poly, 100, { noteOn (0, 1, 60) });
    // Clears everything clearAllState does and also the trace and the irregular-input counts.
    // Channel release lengths are settings and stay; index 2 belongs to channel 3.
    poly->reset();
    EXPECT_EQ (poly->getActiveVoiceCount(), 0);
    EXPECT_EQ (poly->clock, 0u);
    EXPECT_EQ (poly->traceCount, 0u);
    EXPECT_EQ (poly->lateEventCount, 0u);
    EXPECT_EQ (poly->unknownNoteOffCount, 0u);
    EXPECT_EQ (poly->voiceIdCounter, 0u);
    EXPECT_EQ (poly->channelReleaseSamples[2], 777u);
}
} // namespace
