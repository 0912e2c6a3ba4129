// The 30 Hz refresh of a shown editor against an audio thread rendering the
// same processor: the scope hand-over, meters, the matrix snapshot and the
// words the editor's commands change. Run under ThreadSanitizer by
// scripts/test.sh (in a virtual X server, label gui here).

#include "EditorShellFixture.h"

#include "MessagePump.h"

#include <atomic>
#include <thread>

namespace
{
using RealWindowEditorThreads = quarmelo::test::ShownEditor;

TEST_F (RealWindowEditorThreads, TheTickAndTheEditorsCommandsAgainstARenderingAudioThread)
{
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int note = 0;
        while (running.load())
        {
            midi.clear();
            if (note++ % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + note % 24, (juce::uint8) 100), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    // The smallest window and a few dozen ticks: under ThreadSanitizer every
    // repaint is slow, and each kind of crossing still happens many times.
    editor->setSize (768, 431);
    auto& board = artboard();
    for (int tick = 0; tick < 48; ++tick)
    {
        board.runRefreshTick();
        switch (tick % 6)
        {
            case 0: page().onArpeggiatorSetting ("rate", tick % 8); break;
            case 1: page().onArpeggiatorSetting ("enabled", tick % 2); break;
            case 2: editor->getChrome().lightCpu.triggerClick(); break;
            case 3: page().onPitchWheel ((float) (tick % 10) / 10.0f); break;
            case 4: page().onOneNoteAction ("enable", nullptr); break;
            default: processor.requestRackOrder ({ 0, 1, 2, 3, 4 }); break;
        }
        quarmelo::test::dispatchPendingMessages (20);
        if (tick % 16 == 0)
        {
            editor->setVisible (false);
            board.runRefreshTick();
            editor->setVisible (true);
        }
    }

    running.store (false);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (board.getScopeFeed().shownFrameCount(), 0u);
}
} // namespace
