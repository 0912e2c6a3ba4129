#include "BundleFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace juce
{
// JUCE's own message pump (Linux); the shared code has no modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::test
{
namespace
{
/** Pumps this thread's messages (the plug-in's timers among them) for `ms`. */
void pumpMessagesFor (int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** A host's audio thread: notes, controllers and bends into every block. */
void playBlocks (juce::AudioPluginInstance& plugin, std::atomic<bool>& running, std::atomic<int>& blocks,
                 std::atomic<bool>& sawNonFinite)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int block = 0; running.load(); ++block)
    {
        midi.clear();
        const int note = 40 + (block * 7) % 36;
        if (block % 6 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), block % 200);
        if (block % 6 == 3)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + ((block - 3) * 7) % 36), 10);
        if (block % 5 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 20);
        if (block % 9 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 30);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            if (! std::isfinite (buffer.getMagnitude (c, 0, 256)))
                sawNonFinite.store (true);
        blocks.fetch_add (1);
    }
}

/** A DAW plays the instrument on its audio thread while its own thread moves
    parameters, saves and restores the project and runs the plug-in's timers,
    all at once, as a real host does during playback. */
TEST_F (BundleTest, HostThreadEditsStateWhileTheAudioThreadPlays)
{
    auto session = loadFresh (48000.0, 256);
    ASSERT_NE (session, nullptr);
    auto& plugin = session->instance();
    const auto& parameters = plugin.getParameters();
    ASSERT_GT (parameters.size(), 0);

    std::vector<juce::MemoryBlock> projects;
    projects.push_back (session->saveState());
    std::mt19937 random (7);
    for (int p = 0; p < 3; ++p)
    {
        for (int i = 0; i < 40; ++i)
            parameters[(int) (random() % (unsigned) parameters.size())]->setValueNotifyingHost (
                std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        projects.push_back (session->saveState());
    }

    std::atomic<bool> running { true }, sawNonFinite { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] { playBlocks (plugin, running, blocks, sawNonFinite); });

    const auto end = juce::Time::getMillisecondCounter() + 4000;
    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        for (int i = 0; i < 8; ++i)
            parameters[(int) (random() % (unsigned) parameters.size())]->setValueNotifyingHost (
                std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        if (step % 3 == 0)
            (void) session->saveState();
        if (step % 5 == 0)
            session->restoreState (projects[(size_t) step % projects.size()]);
        pumpMessagesFor (5);
    }

    running.store (false);
    audio.join();
    EXPECT_GT (blocks.load(), 100);
    EXPECT_FALSE (sawNonFinite.load());
}

/** A DAW with several tracks: two instances play on two audio threads while
    the host thread adds and removes a third instance, edits and restores. */
TEST_F (BundleTest, InstancesOnTheirOwnAudioThreadsWhileTracksComeAndGo)
{
    auto first = loadFresh (48000.0, 256);
    auto second = loadFresh (44100.0, 256);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const auto project = first->saveState();

    std::atomic<bool> running { true }, sawNonFinite { false };
    std::atomic<int> blocksA { 0 }, blocksB { 0 };
    std::thread audioA ([&] { playBlocks (first->instance(), running, blocksA, sawNonFinite); });
    std::thread audioB ([&] { playBlocks (second->instance(), running, blocksB, sawNonFinite); });

    std::mt19937 random (11);
    const auto end = juce::Time::getMillisecondCounter() + 4000;
    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        {
            auto track = loadFresh (48000.0, 128);
            ASSERT_NE (track, nullptr);
            track->restoreState (project);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
            (void) track->render (midi, 4096, 128);
        }
        auto& parameters = second->instance().getParameters();
        for (int i = 0; i < 8; ++i)
            parameters[(int) (random() % (unsigned) parameters.size())]->setValueNotifyingHost (
                std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        second->restoreState (project);
        pumpMessagesFor (5);
    }

    running.store (false);
    audioA.join();
    audioB.join();
    EXPECT_GT (blocksA.load(), 100);
    EXPECT_GT (blocksB.load(), 100);
    EXPECT_FALSE (sawNonFinite.load());
}
} // namespace
} // namespace quarmelo::test
