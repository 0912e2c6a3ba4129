/*
 * Renders audio and round-trips state through the loaded bundle, then drives the processor class
 * directly. The chord test uses the fixture's session(), while the round-trip test loads two
 * instances of its own. The last test needs no bundle: it prepares a processor and counts
 * allocations across two processBlock calls that share one MIDI buffer.
 */
#include "BundleFixture.h"

#include "AllocationCounter.h"
#include "NoteSequences.h"
#include "Plugin/PluginProcessor.h"
#include "WavFiles.h"

namespace quarmelo::test
{
namespace
{
class BundleRender : public BundleTest {};

TEST_F (BundleRender, RendersFiniteAudioForAChordProgression)
{
    const auto sequence = host::demoChordProgression (session().getSampleRate());
    const auto audio = session().render (sequence.events, sequence.lengthInSamples, session().getBlockSize());

    EXPECT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (audio.getNumSamples(), sequence.lengthInSamples);
    EXPECT_TRUE (host::describe (audio).allFinite);
}

TEST_F (BundleRender, StateBlobRoundTripsThroughAFreshInstance)
{
    auto first = loadFresh (48000.0, 512);
    ASSERT_NE (first, nullptr);
    const auto hosted = first->automatableParameters();
    // Moves a value first: with untouched defaults, a restore that did nothing could still pass.
    ASSERT_TRUE (first->setParameterByName (hosted[28].name, 0.3f));
    const auto saved = first->saveState();

    auto second = loadFresh (48000.0, 512);
    ASSERT_NE (second, nullptr);
    second->restoreState (saved);

    EXPECT_EQ (second->saveState(), saved);
}

TEST (ProcessorAudioThread, ProcessBlockNeitherAllocatesNorMisbehavesOnOddBuffers)
{
    auto owner = std::make_unique<VornithAudioProcessor>(); // megabytes of scheduler state: not on the stack
    auto& processor = *owner;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> stereo (2, 512);
    juce::AudioBuffer<float> mono (1, 64);
    juce::MidiBuffer midi;
    // Reserved outside the counted scope, so the buffer already has room when processing starts.
    midi.ensureSize (4096);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);

    {
        ScopedAllocationCounter counter;
        processor.processBlock (stereo, midi);
        // One channel and 64 samples, after a call with two channels and 512.
        processor.processBlock (mono, midi);
        EXPECT_EQ (counter.allocations(), 0u);
    }

    EXPECT_TRUE (host::describe (stereo).allFinite);
    EXPECT_TRUE (midi.isEmpty());
}
} // namespace
} // namespace quarmelo::test
