// Proves that after preparation the sound sources never touch the heap: a
// counting global operator new watches everything the audio-thread calls do.

#include "DSP/AmpEnvelope.h"
#include "DSP/OneShot/Player.h"
#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Wavetable/CustomWavetable.h"
#include "DSP/Wavetable/WavetableOscillator.h"
#include "AllocationCounter.h"
#include "OneShotTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using namespace testsupport;
using vornith::dsp::AmpEnvelope;
using vornith::dsp::CustomWavetable;
using vornith::dsp::WavetableBank;
using vornith::dsp::WavetableOscillator;
using vornith::dsp::oneshot::Player;
using vornith::dsp::tembra_v2::Oscillator;
using AllocationWatch = quarmelo::test::ScopedAllocationCounter;

TEST (NoAllocation, CountingAllocatorSeesAllocations)
{
    // This test guards the next one. A count of zero proves something only if the counter is known
    // to react to a plain new.
    AllocationWatch watch;
    int* volatile p = new int (3); // volatile: the pair may not be elided
    delete p;
    // The pair of new and delete counts as one, so releasing memory does not show up in
    // allocations().
    EXPECT_EQ (watch.allocations(), 1u);
}

/** One voice's worth of sources: 8 copies x 3 rows with every kind of row. */
struct VoiceSources
{
    std::array<Oscillator, 8> copies;
    std::array<std::array<WavetableOscillator, 3>, 8> wavetables;
    std::array<std::array<Player, 3>, 8> players;
    std::array<AmpEnvelope, 6> envelopes;
};

TEST (NoAllocation, NothingAllocatesAfterPrepare)
{
    // Whatever may build tables or buffers happens before the watch starts: the shared bank, the
    // custom table, both samples and the voice itself.
    const auto& bank = WavetableBank::shared();
    std::vector<float> raw (2048 * 3);
    // Three rising ramps of 2048 values each. A ramp starts at -1 and ends at 2047 / 1024 - 1,
    // about 0.999, then the next one starts over.
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = (float) ((i % 2048) / 1024.0 - 1.0);
    const auto custom = CustomWavetable::create (raw);
    ASSERT_NE (custom, nullptr);
    const auto sampleA = makeSample (makeAudio (20000, [] (std::size_t i) { return sineAt (i); }, true),
                                     settings (0.0, 1.0, 0.2, 0.8, 0.3, false, 1));
    // Shares the audio of sampleA, so the swap at sample 1000 changes only the playback settings:
    // other trim points, reverse, and loop mode 2 instead of 1.
    const auto sampleB = makeSample (sampleA.audio, settings (0.1, 0.9, 0.3, 0.7, 0.0, true, 2));

    auto voice = std::make_unique<VoiceSources>();
    for (std::size_t k = 0; k < 8; ++k)
    {
        ASSERT_TRUE (voice->copies[k].prepare (48000.0, 512));
        for (std::size_t r = 0; r < 3; ++r)
        {
            voice->wavetables[k][r].prepare (bank, 48000.0);
            voice->players[k][r].prepare (48000.0);
            voice->players[k][r].setSample (&sampleA, false);
        }
    }
    for (auto& e : voice->envelopes)
        e.prepare (48000.0);

    Oscillator* copies[8];
    for (std::size_t k = 0; k < 8; ++k)
        copies[k] = &voice->copies[k];
    float out[24];

    // Counting starts here and covers all that follows, including the set-up calls for the note.
    // Helpers used below must therefore live on the stack.
    AllocationWatch watch;
    for (std::size_t k = 0; k < 8; ++k)
    {
        auto& copy = voice->copies[k];
        copy.reset (0x1234, k);
        for (std::size_t r = 0; r < 3; ++r)
        {
            // The first value runs through 0 to 7 across copies and rows; copy 7 with row 1 wraps
            // round to 0.
            copy.setRowParameters (r, { (int) ((k + r) % 8), 0, 0.0, 0.0, 0.8 });
            copy.setRowCopyPitchOffsetCents (r, 3.0 * (double) k);
        }
        // Row 1 plays a wavetable and row 2 a one-shot from the start. Row 0 gets its wavetable
        // only at sample 1000, which covers a source change in a sounding row.
        copy.setRowWavetable (1, &voice->wavetables[k][1], true);
        copy.setRowOneShot (2, &voice->players[k][2], true);
        copy.setDriftDepth (0.8);
        copy.setDriftTimeScale (2.0);
        copy.setFrequencyHz (220.0);
        copy.beginNote (k * 77);
    }
    for (auto& e : voice->envelopes)
    {
        e.setParameters ({ 0.01f, 0.1f, 0.5f, 0.2f, 0.5f, -0.5f, 0.3f });
        e.noteOn();
    }

    // 4800 samples are 0.1 s at 48 kHz. The changes at 1000, 2000 and 3000 leave room for the
    // fades they start to run inside the watched stretch.
    for (int i = 0; i < 4800; ++i)
    {
        if (i == 1000)
            for (std::size_t k = 0; k < 8; ++k)
            {
                voice->wavetables[k][1].setTable (7);
                voice->wavetables[k][1].setCustomTable (custom.get(), true);
                voice->players[k][2].setSample (&sampleB, true);
                voice->copies[k].setRowWavetable (0, &voice->wavetables[k][0], true);
            }
        if (i == 2000)
            for (std::size_t k = 0; k < 8; ++k)
            {
                voice->players[k][2].retrigger();
                voice->copies[k].setReducedDriftProcessing (true);
                // Silences copies 5, 6 and 7 while 0 to 4 go on, so the batch runs with both kinds
                // side by side.
                voice->copies[k].setCopySilent (k > 4);
            }
        if (i == 3000)
            for (auto& e : voice->envelopes)
            {
                e.noteOff();
                // Follows noteOff directly, so the fourth value changes from 0.2 to 0.4 while the
                // envelopes are being released.
                e.setParameters ({ 0.01f, 0.1f, 0.5f, 0.4f, 0.5f, -0.5f, 0.3f });
            }
        ASSERT_TRUE (Oscillator::processOneSampleBatch (copies, 8, out));
        for (auto& e : voice->envelopes)
            e.getNextValue();
    }
    // Kept on the stack, since a vector here would be counted by the watch.
    float stems[3][256];
    ASSERT_TRUE (voice->copies[0].processStems (stems[0], stems[1], stems[2], 256));
    for (auto& c : voice->copies)
        c.endNote();
    AmpEnvelope::maximumReleaseSamples ({}, 48000.0);
    AmpEnvelope::previewTiming ({}, 48000.0);

    EXPECT_EQ (watch.allocations(), 0u);
}
} // namespace
