/*
 * Drives the LFO engine through 40 blocks the way an audio callback would and requires that no
 * allocation is counted. Preparing the engine and creating the shape slot come before the counter
 * starts; from there the loop takes shapes, sets parameters, schedules notes, advances and reads
 * values. The results go into one sum, which must be finite at the end.
 */
#include "LfoTestSupport.h"

#include "AllocationCounter.h"
#include "DSP/Modulation/ShapeExchange.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace quarmelo::test::lfo;
using quarmelo::test::ScopedAllocationCounter;
using vornith::dsp::mod::EditableShape;
namespace shape = vornith::dsp::mod::lfoShape;

TEST (LfoNoAllocation, AudioThreadCallsNeverAllocateAfterPrepare)
{
    LfoParameters drawn = lfoWith (3.0f, shape::user);
    drawn.phaseMode = 1;
    LfoParameters synced = lfoWith (1.0f, shape::sine);
    synced.sync = true;
    const LfoParameterSet parameters { drawn, synced, lfoWith (9.0f, shape::randomStep) };
    auto engine = makePreparedEngine (parameters);
    vornith::state::ShapeExchange slot;
    EditableShape incoming;
    std::uint32_t applied = 0;

    ScopedAllocationCounter counter;
    float sink = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        const std::size_t n = block % 3 == 0 ? 512 : 67;
        // A new slot is at generation 2 and applied starts at 0, so the first block takes the
        // default shape and later blocks find nothing newer.
        if (slot.takeIfNewer (applied, incoming))
            engine->setEditableShape (0, incoming);
        engine->setParameters (parameters);
        engine->setUserShapeMasks (1, 1);
        engine->setTransport (128.0, block * 0.5, true);
        engine->clearScheduledNoteOns();
        engine->scheduleNoteOn (5);
        // Offset n lies one past the block's last sample, so that edge is counted too.
        engine->scheduleNoteOn (n);
        engine->advance (n);
        for (std::size_t offset = 0; offset < n; offset += engine->samplesToNextGrid (offset))
            for (std::size_t i = 0; i < 3; ++i)
                sink += engine->valueAtBlockSample (i, offset) + engine->blockValue (i) + engine->currentValue (i);
        sink += (float) engine->customPhaseAt (0, engine->tickIndexAtSample (3), 2);
        sink += engine->sampleHoldValue (2, block);
        sink += (float) engine->steppedPhase (1, 0.5, 3, 100.0).phase;
        sink += engine->hasActiveVoiceModulation() ? 1.0f : 0.0f;
    }
    engine->reset (42);
    // One advance far longer than the blocks above, still under the counter.
    engine->advance (70000);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
} // namespace
