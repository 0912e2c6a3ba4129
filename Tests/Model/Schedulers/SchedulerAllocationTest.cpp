/*
 * Checks that the POLY and MONO schedulers stay off the heap once they have been constructed. A
 * scripted block of MIDI is played to both for 200 rounds, and the allocations counted around the
 * scheduler calls must add up to zero. A further test covers prepare and the resets, and a first
 * one shows that the counter reacts at all. In the scheduler tests the counter is created after
 * the setup that may allocate.
 */
#include "SchedulerTestSupport.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace quarmelo::test;

// A busy stretch of MIDI: chords, steals, pedals, channel-mode messages, and
// late events on both sides of the call.
std::vector<TimedMessage> busyBlock (int round)
{
    std::vector<TimedMessage> script;

    // Notes start every 10 samples from 0 to 110 on channels 1 to 3. The modulos keep notes in 40
    // to 87, and velocity starts at 1, so no entry turns into a note-off: i = 10 gives 1 + 130 %
    // 127 = 4.
    for (int i = 0; i < 12; ++i)
        script.push_back (noteOn (i * 10, 1 + (i + round) % 3, 40 + (i * 7 + round) % 48, 1 + (i * 13) % 127));

    script.push_back (pedal (5, 2, true));
    // Matches the first note of the loop only when round is a multiple of 3: round 3 starts note
    // 43 on channel 1, but round 1 starts note 41 on channel 2 and this misses it.
    script.push_back (noteOff (130, 1, 40 + round % 48));
    script.push_back (pedal (140, 2, false));
    script.push_back (controller (150, 3, 123, 0));
    script.push_back (controller (160, 1, 120, 0));
    script.push_back (noteOff (170, 5, 99));
    script.push_back (noteOn (-3, 1, 61));
    script.push_back (noteOff (300, 2, 50));
    script.push_back (controller (std::numeric_limits<int>::max(), 4, 120, 0));
    return script;
}

// The zero counts in the other tests mean something only if the counter can count.
TEST (SchedulerAllocation, CounterSeesAnAllocation)
{
    ScopedAllocationCounter counter;
    void* block = ::operator new (64); // a direct call, which the compiler may not elide
    ::operator delete (block);
    EXPECT_EQ (counter.allocations(), 1u);
}

TEST (SchedulerAllocation, ProcessingNeverAllocatesAfterPrepare)
{
    auto poly = makePreparedPoly();
    auto mono = makePreparedMono();
    poly->setChannelReleaseSamples (2, 90);
    mono->setChannelReleaseSamples (2, 90);

    std::size_t allocations = 0;
    std::uint64_t polyEvents = 0, monoEvents = 0;

    for (int round = 0; round < 200; ++round)
    {
        // Building the MIDI allocates; only the schedulers' own work is counted.
        auto polyMidi = makeMidi (busyBlock (round));
        auto monoMidi = makeMidi (busyBlock (round));

        ScopedAllocationCounter counter;
        poly->clearTrace();
        poly->processBlock (256, polyMidi);
        mono->clearTrace();
        mono->processBlock (256, monoMidi);
        poly->discardReleasingVoicesForPromotion();
        mono->discardReleaseTailForPromotion();
        (void) poly->getVoiceSnapshot (round % 8);
        (void) mono->getActiveRecordSnapshot();
        allocations += counter.allocations();

        polyEvents += poly->traceCount;
        monoEvents += mono->traceCount;
    }

    EXPECT_EQ (allocations, 0u);
    // The work was real: both schedulers recorded events every round.
    EXPECT_GT (polyEvents, 200u * 10u);
    EXPECT_GT (monoEvents, 200u * 10u);
}

TEST (SchedulerAllocation, PrepareAndResetsDoNotAllocateEither)
{
    auto poly = std::make_unique<vornith::model::MidiVoiceScheduler>();
    auto mono = std::make_unique<vornith::model::MonoVoiceScheduler>();

    ScopedAllocationCounter counter;
    poly->prepare (44100.0, 512);
    mono->prepare (44100.0, 512);
    poly->releaseResources();
    mono->releaseResources();
    poly->clearAllState (true);
    mono->clearLedger (true);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
