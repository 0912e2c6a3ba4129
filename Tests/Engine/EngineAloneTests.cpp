// The sound engine on its own: its parameters in a plain array of cells, the
// pieces it reads but does not own built beside it, and no plug-in around
// it. Its output must be the processor's, bit for bit.

#include "ChordCase.h"

#include "Engine/SoundEngine.h"
#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace quarmelo::test
{
// GoogleTest finds this function by argument-dependent lookup, so it must stay in ChordCase's own
// namespace, outside the unnamed one below. A failing case is then printed by its name instead of
// as raw bytes.
void PrintTo (const ChordCase& chordCase, std::ostream* out)
{
    *out << chordCase.name;
}

namespace
{
using vornith::engine::SoundEngine;
using vornith::state::parameterCount;
using vornith::state::parameterIds;

/** Everything the engine reads, owned by the test; on the heap, since the
    engine's schedulers are megabytes. */
struct BareEngine
{
    explicit BareEngine (const ChordCase& chordCase)
    {
        // Every cell gets its table default first, so the case's settings, written next, override
        // the defaults and are not overwritten by them.
        for (int row = 0; row < parameterCount; ++row)
            cells[(std::size_t) row].store (vornith::state::parameterDefaults[(std::size_t) row]);
        for (const auto& setting : chordCase.settings)
            if (auto* cell = cellFor (setting.id))
                cell->store (setting.value);
            else
                ADD_FAILURE() << "no parameter " << setting.id;
        // The engine member already exists when this body runs, so the count it was handed is
        // moved on once, after the last cell is written.
        changes.noteChange();
    }

    // An id's position in parameterIds is also its row in the cells and the defaults, so the three
    // must keep one order. An unknown id gives null, which the constructor reports as a test
    // failure.
    std::atomic<float>* cellFor (std::string_view id) noexcept
    {
        const auto found = std::find (parameterIds.begin(), parameterIds.end(), id);
        return found == parameterIds.end() ? nullptr : &cells[(std::size_t) (found - parameterIds.begin())];
    }

    std::array<std::atomic<float>, parameterCount> cells;
    vornith::engine::ParameterChangeCount changes;
    vornith::model::AtomicSinglePolivoksModes polivoksModes;
    vornith::onenote::Controller oneNote { 0 };
    vornith::midi::Arpeggiator arpeggiator;
    std::array<vornith::state::ShapeExchange, 3> shapes;
    vornith::state::OneShotState oneShots { false };
    vornith::state::OneShotState wavetables { true };
    // Declared last, so it is built after everything it is handed and destroyed before it. The
    // lambda holds this, so the object must stay where it was built.
    SoundEngine engine { { [this] (std::string_view id) -> const std::atomic<float>* { return cellFor (id); },
                           changes, polivoksModes, oneNote, arpeggiator, shapes, oneShots, wavetables } };
};

RenderedSamples renderChordThroughEngine (const ChordCase& chordCase)
{
    auto bare = std::make_unique<BareEngine> (chordCase);
    auto& engine = bare->engine;
    // Comes after the cells are filled, the same order the processor's render follows.
    engine.prepareToPlay (chordSampleRate, chordBlockSize);

    RenderedSamples samples ((std::size_t) (2 * chordBlocks * chordBlockSize));
    juce::AudioBuffer<float> block (2, chordBlockSize);
    for (int b = 0; b < chordBlocks; ++b)
    {
        auto events = chordEventsForBlock (b);
        engine.processBlock (block, events, {});
        // Channels lie end to end, 22 blocks of 256 samples each: block 3 of channel 1 starts at
        // (1 * 22 + 3) * 256 = 6400.
        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (block.getReadPointer (channel), chordBlockSize,
                         samples.begin() + (channel * chordBlocks + b) * chordBlockSize);
    }
    return samples;
}

// Takes both channels together, so sound in one is enough; an empty render gives 0.
float peakOf (const RenderedSamples& samples)
{
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max (peak, std::abs (sample));
    return peak;
}

// Compares bit patterns, so 0.0f and -0.0f differ while identical NaNs match. A result of a.size()
// means no difference only when the sizes are equal, so the test asserts that first.
std::size_t firstDifference (const RenderedSamples& a, const RenderedSamples& b)
{
    const auto size = std::min (a.size(), b.size());
    for (std::size_t i = 0; i < size; ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return i;
    return a.size() == b.size() ? a.size() : size;
}

class EngineAlone : public ::testing::TestWithParam<ChordCase>
{
};

TEST_P (EngineAlone, PlaysTheChordAsTheProcessorDoesBitForBit)
{
    const auto& chordCase = GetParam();
    const auto alone = renderChordThroughEngine (chordCase);
    const auto reference = renderChordThroughProcessor (chordCase);

    // A silent pair would agree for the wrong reason.
    ASSERT_GT (peakOf (reference), 0.01f);
    ASSERT_EQ (alone.size(), reference.size());
    const auto at = firstDifference (alone, reference);
    // Undoes the end-to-end layout: with 5632 samples per channel, index 6400 is reported as
    // sample 768 of channel 1.
    EXPECT_EQ (at, alone.size()) << "first differing sample " << at % (std::size_t) (chordBlocks * chordBlockSize)
                                 << " of channel " << at / (std::size_t) (chordBlocks * chordBlockSize);
}

const ChordCase chordCases[] {
    { "tableDefaults", {} },
    { "filteredThroughEffects",
      { { "filter.frequency", 2400.0f }, { "filter.resonance", 0.45f }, { "amp.release", 0.4f },
        { "osc2.semitone", 7.0f }, { "delay.active", 1.0f }, { "delay.mix", 35.0f },
        { "reverb.active", 1.0f }, { "master.output", 0.7f } } },
    { "modulatedByLfoAndMatrix",
      { { "lfo1.rate", 5.0f }, { "lfo1.depth", 60.0f }, { "lfo1.dest", 1.0f },
        { "matrix01.source", 1.0f }, { "matrix01.dest", 2.0f }, { "matrix01.depth", 40.0f },
        { "macro1.value", 0.6f } } },
    { "monoWithGlide", { { "voice.mode", 0.0f }, { "voice.glide", 30.0f } } },
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P (Chords, EngineAlone, ::testing::ValuesIn (chordCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
} // namespace quarmelo::test
