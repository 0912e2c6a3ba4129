/*
 * Runs the One Note phrase engine on two threads and checks that neither thread sees a
 * half-written value. One test calls the controller's setters from a second thread while the test
 * thread renders through the whole processor and inspects the current phrase after every block.
 * The other test lets the second thread process blocks while the test thread polls the tempo. Each
 * ends its second thread with an atomic stop flag and joins it before the final checks.
 */
#include "ProcessorPhraseRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace onenote_test;

// The player turns every One Note knob on the message thread while the audio thread plays:
// every block must play a whole phrase, never a mixture of two, and never wait.

namespace
{
/** What a torn copy of a phrase would break: events inside the loop and in time order,
    notes inside the phrase's own pitch span, parts 0..2. */
juce::String phraseFault (const Controller::Prepared& p)
{
    if (p.eventCount < 0 || p.eventCount > vornith::onenote::maxPreparedEvents)
        return "event count " + juce::String (p.eventCount);
    // Starting at 0 makes a negative first tick fail too. Equal ticks pass, and so does an event
    // exactly on loopTicks.
    int lastTick = 0;
    for (int i = 0; i < p.eventCount; ++i)
    {
        const auto& e = p.events[i];
        if (e.part < 0 || e.part > 2)
            return "part " + juce::String (e.part);
        if (e.tick < lastTick || e.tick > p.loopTicks)
            return "tick " + juce::String (e.tick) + " after " + juce::String (lastTick) + " in a loop of " + juce::String (p.loopTicks);
        lastTick = e.tick;
        // Only events with a negative kind are held to the pitch span; for the others the pitch is
        // not looked at.
        if (e.kind < 0 && (e.pitch < p.lowPitch || e.pitch > p.highPitch))
            return "pitch " + juce::String (e.pitch) + " outside " + juce::String (p.lowPitch) + ".." + juce::String (p.highPitch);
    }
    return {};
}
} // namespace

TEST (OneNoteProcessorStress, SetterStormWhilePlayingGivesWholePhrasesOnly)
{
    ProcessorPhraseRig rig (256);
    ASSERT_TRUE (rig.restore (StateText {}));
    auto& controller = rig->getOneNote();

    std::atomic<bool> stop { false };
    std::thread player ([&controller, &stop]
    {
        // This case runs at steps 0, 9, 18, 27 and 36, and step % 5 then gives 0, 4, 3, 2, 1, so
        // all five moods are used.
        const int moods[] { 0, 2, 3, 4, 6 };
        for (int step = 0; ! stop.load(); ++step)
        {
            switch (step % 9)
            {
                case 0: controller.setMood (moods[step % 5]); break;
                case 1: controller.roll(); break;
                case 2: controller.setKey (step % 25); break;
                case 3: controller.setComplexity (step % 3); break;
                case 4: controller.setMuted (step % 3, (step & 8) != 0); break;
                case 5: controller.setSoundLocked (step % 3, (step & 16) != 0); break;
                case 6: controller.stepMood ((step & 1) != 0 ? 1 : -1); break;
                case 7: controller.restoreState (StateText {}.text()); break;
                default: controller.setEnabled (true); break;
            }
        }
    });

    juce::String fault;
    int blocksWithNotes = 0;
    std::vector<Played> keys;
    // A new key every 4800 samples, a tenth of a second, with pitches from 36 to 83. As 4800 is
    // not a multiple of 256, the presses land at different offsets inside their blocks.
    for (int k = 0; k < 40; ++k)
        keys.push_back (noteOn (k * 4800, 1, 36 + (k * 7) % 48));
    const auto out = rig.render (keys, 40 * 4800, 256, [&] (std::int64_t)
    {
        // Only the first fault is kept, so the message shows where things went wrong first.
        if (fault.isEmpty())
            fault = phraseFault (controller.current);
        bool notes = false;
        for (const auto metadata : rig->getEngine().getCombinedMidi())
            notes = notes || (metadata.getMessage().isNoteOn());
        blocksWithNotes += notes ? 1 : 0;
    });
    stop = true;
    player.join();

    EXPECT_TRUE (fault.isEmpty()) << fault;
    EXPECT_GT (blocksWithNotes, 0);
    for (const auto& e : out.midi)
    {
        if (e.isNoteOn() || e.isNoteOff())
        {
            EXPECT_TRUE (e.channel() >= 1 && e.channel() <= 3) << e.channel();
        }
    }
    bool finite = true;
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < out.audio.getNumSamples(); ++s)
            finite = finite && std::isfinite (out.audio.getSample (c, s));
    EXPECT_TRUE (finite);
}

TEST (OneNoteProcessorStress, BlockTempoIsReadWhileTheAudioThreadWritesIt)
{
    auto controller = makePlayingController();
    std::atomic<bool> stop { false };
    std::thread audio ([&controller, &stop]
    {
        juce::MidiBuffer midi;
        // 1000 BPM is not expected to be seen as it stands: the reader accepts 120 in its place.
        for (int block = 0; ! stop.load(); ++block)
            controller->process (midi, 64, (block & 1) != 0 ? 90.0 : 1000.0);
    });

    // Only the values the host can give after clamping may ever be seen.
    bool onlyWholeValues = true;
    for (int i = 0; i < 200000; ++i)
    {
        const auto bpm = controller->blockTempo();
        // The comparison is exact on purpose: a value mixed from two writes would equal neither
        // number.
        onlyWholeValues = onlyWholeValues && (bpm == 90.0 || bpm == 120.0);
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (onlyWholeValues);
}
