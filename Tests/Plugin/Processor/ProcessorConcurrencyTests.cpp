/*
 * Runs the block callback on one thread while the test's own thread acts as the editor. The audio
 * thread renders 1500 blocks and then clears a flag; the other loop keeps calling the editor-side
 * methods until it sees that. Nothing paces the two against each other, so the calls interleave
 * differently from run to run, and apart from the block count the checks ask for limits, finite
 * values and non-zero totals.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace quarmelo::test
{
namespace
{
/** An editor-like thread plays the on-screen keyboard, moves the wheels,
    reads the scope and meters and sends requests while the audio thread
    renders; every word that crosses must do so through atomics (the test is
    meant to run under ThreadSanitizer too). */
TEST (ProcessorThreads, EditorAndAudioThreadShareOnlyAtomicWords)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 256);
    std::atomic<bool> audioRunning { true };
    std::atomic<int> blocksRendered { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        for (int block = 0; block < 1500; ++block)
        {
            midi.clear();
            // Notes start at blocks 0, 40, 80 and so on and end 20 blocks later. block / 40 is the
            // same at both points: block 40 starts note 49 and block 60 ends it.
            if (block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (2, 48 + (block / 40) % 24, (juce::uint8) 90), block % 256);
            if (block % 40 == 20)
                midi.addEvent (juce::MidiMessage::noteOff (2, 48 + (block / 40) % 24), 3);
            buffer.clear();
            p->processBlock (buffer, midi);
            blocksRendered.fetch_add (1);
        }
        audioRunning.store (false);
    });

    auto& scope = p->getOutputScope();
    scope.setConsumerActive (true);
    int frames = 0, heldSeen = 0;
    float loudest = 0.0f;
    for (int step = 0; audioRunning.load(); ++step)
    {
        const auto note = (std::uint8_t) (60 + step % 12);
        p->noteOn (note, 0.8f);
        p->setUiPitchWheel ((float) (step % 100) / 100.0f);
        p->setUiModWheel ((float) (step % 50) / 50.0f);
        if (const auto* frame = scope.takeFrame())
        {
            ++frames;
            ASSERT_LE (frame->count, 1024u);
            for (std::uint64_t i = 0; i < frame->count; ++i)
                ASSERT_TRUE (std::isfinite (frame->left[(size_t) i]));
        }
        // Each read resets the meter, so the maximum has to be kept here.
        loudest = std::max (loudest, p->getOutputMeterLevel (0));
        heldSeen += p->isNoteHeld (note) ? 1 : 0;
        // Of the multiples of 7, every second one is a multiple of 14, so the requests alternate
        // between two orders.
        if (step % 7 == 0)
            p->requestRackOrder (step % 14 == 0 ? std::array<std::uint8_t, 5> { 0, 1, 2, 3, 4 } : std::array<std::uint8_t, 5> { 2, 3, 4, 0, 1 });
        if (step % 500 == 250)
            p->requestRuntimeReset (step % 128);
        if (step % 300 == 0)
            p->setLightCpuRequested (step % 600 == 0);
        (void) p->getTailLengthSeconds();
        (void) p->getPitchWheelPosition();
        (void) p->getPerformanceModWheel();
        (void) p->getEngine().getLightCpuApplied();
        p->noteOff (note);
        if (step % 3 == 0)
            std::this_thread::yield();
    }
    // Joining first makes the block count final and ends the thread's use of this test's local
    // variables before they are destroyed.
    audio.join();

    EXPECT_EQ (blocksRendered.load(), 1500);
    EXPECT_GT (frames, 0);
    EXPECT_GT (loudest, 0.0f);
    (void) heldSeen;
}
} // namespace
} // namespace quarmelo::test
