/*
 * Tests the stores that carry notes, wheel positions and output peaks between the user interface
 * and the engine. Notes wait in the ring until a drain takes them in order, while a wheel or meter
 * channel holds one value, which a take hands out and resets.
 */
#include "Engine/OutputMeters.h"
#include "Engine/UiNoteRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using vornith::engine::PendingUiMidiEvent;
using vornith::engine::UiNoteRing;

std::vector<PendingUiMidiEvent> drained (UiNoteRing& ring)
{
    std::vector<PendingUiMidiEvent> events;
    ring.drain ([&events] (const PendingUiMidiEvent& e) { events.push_back (e); });
    return events;
}

TEST (UiNoteRing, WheelPositionsBecomeMidiValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions are clamped, then scaled and rounded: 0.25 * 16383 = 4095.75 gives 4096. NaN falls
    // back to the centre here, but to 0 for the mod wheel.
    for (const auto [position, value] : { std::pair { 0.0f, 0 }, { 0.5f, 8192 }, { 1.0f, 16383 }, { nan, 8192 },
                                          { 1.5f, 16383 }, { -1.0f, 0 }, { 0.25f, 4096 } })
        EXPECT_EQ (UiNoteRing::pitchWheelValue (position), value) << position;
    for (const auto [position, value] : { std::pair { -3.0f, 0 }, { nan, 0 }, { 1.0f, 127 }, { 0.5f, 64 } })
        EXPECT_EQ (UiNoteRing::modWheelValue (position), value) << position;

    UiNoteRing ring;
    EXPECT_EQ (ring.setPitchWheel (nan), 0.5f);
    EXPECT_EQ (ring.takePitchWheel(), 8192);
    // Taking clears the value; -1 means that nothing is pending.
    EXPECT_EQ (ring.takePitchWheel(), -1);
}

TEST (UiNoteRing, NotesAreClampedAndQueuedInOrder)
{
    UiNoteRing ring;
    // 0.001 * 127 rounds to 0, but a MIDI note-on with velocity 0 means note-off, so the least
    // velocity is 1.
    ring.enqueueNoteOn (60, 0.001f);
    ring.enqueueNoteOn (200, 1.0f);
    ring.enqueueNoteOn (61, std::numeric_limits<float>::infinity());
    ring.enqueueNoteOff (200);

    const auto events = drained (ring);
    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_EQ (events[0].velocity, 1);
    EXPECT_EQ (events[1].note, 127);
    EXPECT_EQ (events[1].velocity, 127);
    EXPECT_EQ (events[2].velocity, 1); // not finite counts as 0, then at least 1
    EXPECT_EQ (events[3].note, 127);
    EXPECT_EQ (events[3].flags, 0);
    EXPECT_TRUE (drained (ring).empty());
}

TEST (UiNoteRing, HoldsSixtyThreeEventsAndTurnsALostNoteOffIntoAllSoundOff)
{
    UiNoteRing ring;
    for (int i = 0; i < 63; ++i)
        EXPECT_TRUE (ring.push ({ (std::uint8_t) i, 100, 1 }));
    EXPECT_TRUE (ring.isFull());
    EXPECT_FALSE (ring.push ({ 70, 100, 1 }));
    EXPECT_FALSE (ring.allSoundOffRequested());
    // A lost note-on only costs a note. A lost note-off would leave one sounding, so the full ring
    // requests all sound off instead.
    EXPECT_FALSE (ring.push ({ 70, 0, 0 }));
    EXPECT_TRUE (ring.allSoundOffRequested());

    EXPECT_EQ (drained (ring).size(), 63u);
    EXPECT_TRUE (ring.takeAllSoundOffRequest());
    EXPECT_FALSE (ring.takeAllSoundOffRequest());
    EXPECT_TRUE (ring.push ({ 1, 100, 1 }));
}

TEST (UiNoteRing, DiscardingDropsEverythingPending)
{
    UiNoteRing ring;
    ring.enqueueNoteOn (60, 0.5f);
    ring.setModWheel (0.3f);
    ring.discardPending();
    EXPECT_TRUE (drained (ring).empty());
    EXPECT_EQ (ring.takeModWheel(), -1);
}

TEST (OutputMeters, HoldThePeakUntilTakenAndNeverLoseOne)
{
    vornith::engine::OutputMeters meters;
    meters.publish (0.3f, 0.1f);
    meters.publish (0.6f, 0.0f);
    // Channel 0 gives the larger of 0.3 and 0.6, then 0 because the take reset it; channel 1 keeps
    // its own peak of 0.1.
    EXPECT_EQ (meters.take (0), 0.6f);
    EXPECT_EQ (meters.take (0), 0.0f);
    EXPECT_EQ (meters.take (1), 0.1f);
    meters.publish (0.0f, 0.0f);
    EXPECT_EQ (meters.take (0), 0.0f);
    EXPECT_EQ (meters.take (2), 0.0f);
    meters.publish (0.2f, 0.4f);
    EXPECT_EQ (meters.lastBlockPeaks()[1], 0.4f);
    EXPECT_EQ (meters.take (1), 0.4f);
}
} // namespace
