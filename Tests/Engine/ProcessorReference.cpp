// The reference the engine is compared with: the chord played through the
// plug-in's processor, its parameters written into the same cells.

#include "ChordCase.h"

#include "Plugin/PluginProcessor.h"
#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quarmelo::test
{
namespace
{
void writeCells (VornithAudioProcessor& processor, const ChordCase& chordCase)
{
    for (int row = 0; row < vornith::state::parameterCount; ++row)
        processor.rawValueForControl (row)->store (vornith::state::parameterDefaults[(std::size_t) row]);
    for (const auto& setting : chordCase.settings)
    {
        auto* cell = processor.rawValueForId (setting.id);
        ASSERT_NE (cell, nullptr) << setting.id;
        cell->store (setting.value);
    }
    processor.noteParameterCellsWritten();
}
} // namespace

RenderedSamples renderChordThroughProcessor (const ChordCase& chordCase)
{
    // On the heap: the schedulers are megabytes.
    auto processor = std::make_unique<VornithAudioProcessor>();
    writeCells (*processor, chordCase);
    processor->prepareToPlay (chordSampleRate, chordBlockSize);

    RenderedSamples samples ((std::size_t) (2 * chordBlocks * chordBlockSize));
    juce::AudioBuffer<float> block (2, chordBlockSize);
    for (int b = 0; b < chordBlocks; ++b)
    {
        auto events = chordEventsForBlock (b);
        processor->processBlock (block, events);
        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (block.getReadPointer (channel), chordBlockSize,
                         samples.begin() + (channel * chordBlocks + b) * chordBlockSize);
    }
    return samples;
}
} // namespace quarmelo::test
