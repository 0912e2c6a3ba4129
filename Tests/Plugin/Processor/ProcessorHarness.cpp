/*
 * Drives a processor block by block for the tests and starts JUCE for the whole test program. The
 * JUCE environment is registered during static initialisation, so a test has nothing to set up
 * itself. render cuts one long event list into blocks and joins the audio, while renderBlock
 * passes a single buffer straight through.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
/** JUCE's message manager and timers for the whole test program, shut down
    before static destruction begins. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

// The variable exists so that the registration runs before main. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace

void ProcessorHarness::set (std::string_view id, float plainValue)
{
    auto* cell = processor->rawValueForId (id);
    // A failed ASSERT returns from this function alone: the test is marked as failed and the null
    // cell is not written, but the caller carries on.
    ASSERT_NE (cell, nullptr) << id;
    cell->store (plainValue);
    // Storing into the cell tells no listener. Without this call the next block could go on using
    // the values it read earlier.
    processor->noteParameterCellsWritten();
}

juce::AudioBuffer<float> ProcessorHarness::render (const juce::MidiBuffer& events, int total, int block)
{
    juce::AudioBuffer<float> output (2, total);
    output.clear();
    juce::AudioBuffer<float> scratch (2, block);
    juce::MidiBuffer blockEvents;

    for (int start = 0; start < total; start += block)
    {
        const int length = std::min (block, total - start);
        blockEvents.clear();
        // An event on a block edge belongs to the later block: with blocks of 256, position 256
        // becomes position 0 of the second block. Events at or after the total are left out.
        for (const auto e : events)
            if (e.samplePosition >= start && e.samplePosition < start + length)
                blockEvents.addEvent (e.data, e.numBytes, e.samplePosition - start);

        // The view shares scratch's memory and lets the last block be shorter: 24000 samples in
        // blocks of 4096 end with one of 3520.
        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, length);
        processor->processBlock (view, blockEvents);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, view, c, 0, length);
    }
    return output;
}

juce::AudioBuffer<float> ProcessorHarness::renderBlock (juce::MidiBuffer& midi, int samples)
{
    juce::AudioBuffer<float> output (2, samples);
    processor->processBlock (output, midi);
    return output;
}

void ProcessorHarness::switchEffectsOff()
{
    for (const auto* id : { "delay.active", "reverb.active", "sat.active", "lofi.active", "mod.active" })
        set (id, 0.0f);
}

juce::MidiBuffer chord (std::initializer_list<int> notes, int onAt, int offAt, int channel)
{
    juce::MidiBuffer events;
    for (const int note : notes)
    {
        events.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), onAt);
        // A negative offAt leaves the notes held.
        if (offAt >= 0)
            events.addEvent (juce::MidiMessage::noteOff (channel, note), offAt);
    }
    return events;
}

int firstNonZeroSample (const juce::AudioBuffer<float>& audio, int channel)
{
    const auto* data = audio.getReadPointer (channel);
    // Exact zero alone counts as silence, so the faintest sample is found; -1 means the whole
    // channel is zero.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (data[i] != 0.0f)
            return i;
    return -1;
}

int lastNonZeroSample (const juce::AudioBuffer<float>& audio, int channel)
{
    const auto* data = audio.getReadPointer (channel);
    for (int i = audio.getNumSamples() - 1; i >= 0; --i)
        if (data[i] != 0.0f)
            return i;
    return -1;
}
} // namespace quarmelo::test
