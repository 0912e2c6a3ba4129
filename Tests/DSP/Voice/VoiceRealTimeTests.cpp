/*
 * Guards two real-time properties of the voice: the listed entry points are noexcept, checked at
 * compile time, and a run of notes, parameter changes, routing and rendering makes no heap
 * allocation. The run prepares the voices and buffers first, then opens the counter and goes
 * through the same calls three times with varied settings, so state left by one round feeds the
 * next.
 */
#include "VoiceTestSupport.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <type_traits>

using namespace quarmelo::test::voice;

// noexcept doesn't evaluate its operand, so the null pointers are never used. It does count the
// construction of arguments, which is why declval supplies them where that matters.
static_assert (noexcept (std::declval<ZedudeZ1Voice&>().render (nullptr, nullptr, 0)));
static_assert (noexcept (ZedudeZ1Voice::renderEffectGroupsBatch (nullptr, 0, {}, {}, 0)));
// The record is handed over as it stands: building one from its defaults is
// not part of the call.
static_assert (noexcept (std::declval<ZedudeZ1Voice&>().setModulatedParameters (std::declval<const ZedudeZ1Parameters&>())));
static_assert (noexcept (std::declval<ZedudeZ1Voice&>().stealRestart (0, 0, 0.0f, 0)));
static_assert (noexcept (std::declval<ZedudeZ1Voice&>().configureEffectGroups ({}, 0)));

TEST (VoiceRealTime, AudioThreadWorkNeverAllocates)
{
    // Everything the processor calls per block, after preparation: notes,
    // parameter records, routing, light-CPU switches and both batch renderers.
    auto voices = std::make_unique<std::array<ZedudeZ1Voice, 8>>();
    for (std::size_t v = 0; v < 8; ++v)
        ASSERT_TRUE ((*voices)[v].prepare (rate, block, v, 7 + v));

    std::array<std::vector<float>, 3> left, right;
    for (std::size_t g = 0; g < 3; ++g)
        left[g].assign (block, 0.0f), right[g].assign (block, 0.0f);
    auto p = sinePatch();
    p.rows[0].copies = 8;
    p.rows[0].unison = 0.5;
    p.rows[0].spread = 20.0;
    p.rows[1].level = 0.5;
    p.rows[1].rowMode = 1;
    p.drift = 0.5;
    p.oscillatorFilterB = { 0, 1, 0 };
    p.oscillatorFilterC = { false, false, true };
    p.rows[2].level = 0.5;

    // Counting starts after prepare and the buffer setup, which may allocate. An allocation made
    // by the test's own code inside the loop would be counted too.
    quarmelo::test::ScopedAllocationCounter counter;
    for (int round = 0; round < 3; ++round)
    {
        for (std::size_t v = 0; v < 8; ++v)
        {
            auto& voice = (*voices)[v];
            // Over the three rounds each voice goes through models 0, 1 and 2.
            p.filterModel = (int) ((v + (std::size_t) round) % 3);
            voice.setModulatedParameters (p);
            voice.setPitchBendSemitones ((float) round);
            voice.setNextNoteGlideOrigin ({ 200.0, 210.0, 220.0 });
            voice.noteOn (50 + (int) v, 0.8f, v + 1);
            // The entries stay below the group count: {0, 0, 0} with 1, {0, 1, 1} with 2, {0, 0,
            // 2} with 3.
            voice.configureEffectGroups ({ 0, (std::uint8_t) (round % 2), (std::uint8_t) round }, (std::size_t) round + 1);
        }
        (*voices)[1].requestLightCpuMode (round == 1);
        ZedudeZ1Voice::renderBatch (voices->data(), 8, left[0].data(), right[0].data(), block);
        (*voices)[2].stealRestart (99, 70, 1.0f, 100);
        (*voices)[3].monoLegatoTransfer (72, 0.5f, 101);
        (*voices)[4].monoDetachedRetrigger (74, 0.5f, 102);
        ZedudeZ1Voice::renderEffectGroupsBatch (voices->data(), 8, { left[0].data(), left[1].data(), left[2].data() },
                                                { right[0].data(), right[1].data(), right[2].data() }, block);
        (*voices)[0].renderEffectGroups ({ left[0].data(), left[1].data(), left[2].data() },
                                         { right[0].data(), right[1].data(), right[2].data() }, block);
        (*voices)[5].render (left[0].data(), right[0].data(), block);
        for (auto& voice : *voices)
        {
            voice.noteOff();
            voice.retireInactiveOneShots();
            voice.retireInactiveCustomWavetables();
        }
    }
    EXPECT_EQ (counter.allocations(), 0u);
    // Voices that did nothing would pass the allocation check too, so this shows that sound was
    // rendered.
    EXPECT_GT (peak (left[0]), 0.0);
}
