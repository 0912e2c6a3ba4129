/*
 * Tests how a phrase gets from the controller's setters to the thread that plays it. Setters
 * compile and publish a phrase, and process takes the newest one at the start of its work, which
 * shows as a change of lastSequence. The tests check that older publications are skipped, that a
 * failed compilation leaves the last phrase in place, and that playing goes on while a publication
 * is stuck. The last test hashes the phrases taken under load and compiles the same sessions again
 * to compare them.
 */
#include "ControllerRig.h"
#include "Fnv1a.h"

#include "engine/Catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <random>
#include <thread>

using namespace onenote_test;
using vornith::onenote::Event;
using vornith::onenote::PreparedNote;
using vornith::onenote::Session;

namespace
{
// Hashes the header fields and then only the used part of the two arrays, since entries past the
// counts are not part of the phrase. Index, key and mutes are left out; Seen keeps them
// separately.
std::uint64_t phraseHash (const Controller::Prepared& p) noexcept
{
    quarmelo::test::Fnv1a64 h;
    h.addBytes (&p.loopTicks, sizeof (p.loopTicks));
    h.addBytes (&p.eventCount, sizeof (p.eventCount));
    h.addBytes (&p.noteCount, sizeof (p.noteCount));
    h.addBytes (&p.lowPitch, sizeof (p.lowPitch));
    h.addBytes (&p.highPitch, sizeof (p.highPitch));
    // The count is limited to the array's capacity, so even a damaged count cannot lead the hash
    // outside the array.
    h.addBytes (p.events, sizeof (Event) * (size_t) std::clamp (p.eventCount, 0, 4160));
    h.addBytes (p.notes, sizeof (PreparedNote) * (size_t) std::clamp (p.noteCount, 0, 2048));
    return h.hash;
}

/** What the audio thread saw of one acquired phrase. */
struct Seen
{
    // Index, key and mutes are what is needed to compile the same phrase again later; the hash
    // stands in for the phrase itself.
    int index = 0;
    int resolvedKey = 0;
    bool mute[3] {};
    std::uint64_t hash = 0;
};

/** Checks that hold within any one compiled phrase; a copy mixing two phrases breaks them. */
bool selfConsistent (const Controller::Prepared& p)
{
    // The counts are checked first, because the loop below relies on eventCount to stay inside the
    // array.
    if (p.eventCount < 0 || p.eventCount > 4160 || p.noteCount < 0 || p.noteCount > 2048)
        return false;
    int noteOns = 0;
    for (int i = 0; i < p.eventCount; ++i)
    {
        const auto& e = p.events[i];
        if (i > 0 && p.events[i - 1].tick > e.tick)
            return false;
        // A negative kind with a value above 0 counts as a note start. Their number must equal
        // noteCount, which ties the event list to a field stored apart from it.
        if (e.kind < 0 && e.value > 0)
        {
            ++noteOns;
            if (e.pitch < p.lowPitch || e.pitch > p.highPitch)
                return false;
        }
    }
    return noteOns == p.noteCount;
}
} // namespace

TEST (OneNotePublication, OnlyTheNewestOfSeveralPublicationsPlays)
{
    auto controller = makePlayingController();
    controller->setKey (5);
    controller->setKey (7);
    controller->setKey (9);
    runBlock (*controller, {}, 32);
    EXPECT_EQ (controller->current.resolvedKey, 9);

    // A second block with no setter call in between must leave the sequence number alone.
    const auto taken = controller->lastSequence;
    runBlock (*controller, {}, 32);
    EXPECT_EQ (controller->lastSequence, taken);   // nothing new: nothing copied
}

TEST (OneNotePublication, AnUnchangedMidiOnlyPhraseKeepsPlaying)
{
    auto controller = makePlayingController();
    runBlock (*controller, { noteOn (0, 1, 48) }, 4800);
    ASSERT_TRUE (controller->rootHeld());

    controller->setSoundLocked (0, true);   // no publication
    controller->setComplexity (1);          // unchanged: no publication
    controller->setMuted (1, true);
    controller->setMuted (1, false);        // two publications of the same phrase
    const auto out = runBlock (*controller, {}, 64);
    // Controller 123 is MIDI's all notes off, taken here as the sign of a restart.
    for (const auto& e : out)
        EXPECT_FALSE (e.isController (123)) << "the phrase restarted";
    EXPECT_TRUE (controller->rootHeld());
}

TEST (OneNotePublication, AFailedCompilationKeepsTheLastGoodPhrase)
{
    std::atomic<bool> fail { false };
    // The hook throws only once fail is set, so the first compilation succeeds and there is a good
    // phrase to fall back on.
    auto controller = makeController (5, [&fail] (const auto&, auto&)
    {
        if (fail.load())
            throw std::runtime_error ("preset conversion failed");
    });
    StateText presets;
    presets.soundBankVersion = 1;
    presets.presetNumbers[0] = 1;
    presets.presetNumbers[1] = 2;
    presets.presetNumbers[2] = 3;
    ASSERT_TRUE (controller->restoreState (presets.text()));
    const int index = controller->publishedIndex();

    fail = true;
    // The exception must not reach the caller of roll, and the published index must remain that of
    // the restored session.
    EXPECT_NO_THROW (controller->roll());
    EXPECT_EQ (controller->publishedIndex(), index);
}

// The audio thread goes on playing block after block while a publication is stuck halfway
// through compiling under the controller's lock.
TEST (OneNotePublication, TheAudioThreadNeverWaitsForAPublication)
{
    // The three flags steer the hook: block arms it, inConversion reports that the writer has
    // reached it, and release lets it go on. While block is false the hook returns at once, so the
    // setup below is not held up.
    std::atomic<bool> inConversion { false };
    std::atomic<bool> release { false };
    std::atomic<bool> block { false };
    auto controller = makeController (3, [&] (const auto&, auto&)
    {
        if (! block.load())
            return;
        inConversion = true;
        while (! release.load())
            std::this_thread::yield();
    });
    controller->setEnabled (true);
    controller->collectBends = true;
    controller->prepare (48000.0);
    runBlock (*controller, { noteOn (0, 1, 48) }, 512);

    StateText presets;
    presets.soundBankVersion = 1;
    presets.presetNumbers[0] = presets.presetNumbers[1] = presets.presetNumbers[2] = 0;
    block = true;
    std::thread writer ([&] { controller->restoreState (presets.text()); });
    // The blocks below start only once the writer is known to be inside the compilation; otherwise
    // they might all run before it began.
    while (! inConversion.load())
        std::this_thread::yield();

    int blocks = 0;
    int notes = 0;
    // About 21 seconds of music. release is set only after this loop, so if process waited for the
    // writer, the test would hang here and not just run slowly.
    for (; blocks < 2000; ++blocks)
        notes += (int) noteOnsOf (runBlock (*controller, {}, 512)).size();
    EXPECT_EQ (blocks, 2000);
    EXPECT_GT (notes, 0);
    EXPECT_TRUE (controller->current.midiOnly);   // still the phrase from before

    release = true;
    writer.join();
    runBlock (*controller, {}, 512);
    EXPECT_FALSE (controller->current.midiOnly);   // the stuck publication arrives afterwards
}

// Setters hammer the session from one thread while another plays; every phrase the audio
// thread takes must be exactly one published phrase, never a mix of two.
TEST (OneNotePublication, SetterStormGivesNoTornPhrase)
{
    auto controller = makeController (11);
    controller->setEnabled (true);
    controller->collectBends = true;
    controller->prepare (48000.0);

    constexpr int capacity = 512;
    // Sized before the thread starts, so recording a phrase needs no allocation while playing.
    // Acquisitions beyond 512 are still counted and checked, but not stored.
    std::vector<Seen> seen ((size_t) capacity);
    std::atomic<bool> stop { false };
    int seenCount = 0;
    int inconsistent = 0;
    int acquisitions = 0;
    // Atomic because the test thread reads it while the audio thread runs. The plain counters
    // above are read only after the join.
    std::atomic<int> playingIndex { -1 };

    std::thread audio ([&]
    {
        juce::MidiBuffer buffer;
        buffer.ensureSize ((size_t) Controller::outputReserveBytes);
        // Starts with all bits set, a number the sequence is not expected to have, so that the
        // first phrase is recorded as well.
        std::uint64_t last = ~std::uint64_t {};
        bool first = true;
        while (! stop.load())
        {
            buffer.clear();
            if (first)
                buffer.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
            first = false;
            controller->process (buffer, 64, 120.0);
            // An unchanged sequence number means the same phrase is still playing, so it is not
            // checked or stored again.
            if (controller->lastSequence == last)
                continue;
            last = controller->lastSequence;
            ++acquisitions;
            const auto& p = controller->current;
            playingIndex.store (p.index);
            if (! selfConsistent (p))
                ++inconsistent;
            if (seenCount < capacity)
            {
                auto& s = seen[(size_t) seenCount++];
                s.index = p.index;
                s.resolvedKey = p.resolvedKey;
                std::copy (std::begin (p.mute), std::end (p.mute), std::begin (s.mute));
                s.hash = phraseHash (p);
            }
        }
    });

    // A fixed seed repeats the same setter calls on each run; how they interleave with the audio
    // thread still varies.
    std::mt19937 random (1234);
    for (int i = 0; i < 1500; ++i)
    {
        switch (random() % 4)
        {
            case 0: controller->setKey (1 + (int) (random() % 24)); break;
            case 1: controller->setMuted ((int) (random() % 3), (random() % 2) != 0); break;
            case 2: controller->roll(); break;
            default: controller->setMood ((int) std::array<int, 4> { 0, 2, 3, 4 } [random() % 4]); break;
        }
    }
    // Let the audio thread take the last publication before stopping.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // The wait ends after five seconds at the latest, so a publication that is never taken cannot
    // hang the test.
    while (controller->publishedIndex() != playingIndex.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_GT (acquisitions, 10);
    std::cout << "[ storm    ] " << acquisitions << " phrases taken by the audio thread\n";
    EXPECT_EQ (inconsistent, 0);

    // Every phrase seen is byte for byte the compilation of the session it claims to be.
    for (int i = 0; i < seenCount; i += std::max (1, seenCount / 64))
    {
        // The stride keeps the number of recompilations low: 512 stored phrases give a step of 8
        // and 64 checks, while fewer than 128 are all checked.
        const auto& s = seen[(size_t) i];
        // Rebuilt from the stored fields alone, on this thread and after the storm, so no other
        // thread can disturb the reference.
        auto session = std::make_unique<Session> (1);
        session->enabled = true;
        session->index = s.index;
        session->resolvedKey = s.resolvedKey;
        std::copy (std::begin (s.mute), std::end (s.mute), std::begin (session->mute));
        auto expected = std::make_unique<Controller::Prepared>();
        Controller::prepareSession (*session, *expected);
        EXPECT_EQ (phraseHash (*expected), s.hash) << "acquisition " << i << " index " << s.index;
    }
}
