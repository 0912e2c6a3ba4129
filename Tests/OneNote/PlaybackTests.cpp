/*
 * Plays held keys and other MIDI through a phrase controller and compares what comes out, to the
 * sample, with the prepared phrase in current. An event of that phrase sounds at its tick times
 * the samples per tick, on channel part + 1, at the root plus its pitch, where the root comes from
 * the held key by way of Controller::fit. Output is mostly gathered as Played lists by runBlock
 * and renderStream; tests that need the bends or an allocation count call process directly. A
 * controller keeps held keys, pedal and position between blocks, so the order of calls within a
 * test matters.
 */
#include "ControllerRig.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace onenote_test;
using vornith::onenote::Event;

namespace
{
/** The note-ons one pass of the phrase should give from sample 0 at this root, at a tempo
    where one tick is a whole number of samples. */
std::vector<Played> expectedNoteOns (const Controller::Prepared& p, int root, int samplesPerTick, std::int64_t offset = 0)
{
    std::vector<Played> expected;
    for (int i = 0; i < p.eventCount; ++i)
    {
        const auto& e = p.events[i];
        // A kind below 0 is a note event and its value is the velocity, with 0 ending the note. At
        // root 48 and 20 samples per tick, tick 960, pitch 7, value 100 in part 2 becomes a
        // note-on at sample 19200, channel 3, note 55.
        if (e.kind < 0 && e.value > 0 && ! p.mute[e.part])
            expected.push_back (noteOn (offset + (std::int64_t) e.tick * samplesPerTick, e.part + 1, root + e.pitch, e.value));
    }
    return expected;
}

std::vector<Played> between (const std::vector<Played>& events, std::int64_t from, std::int64_t to)
{
    std::vector<Played> result;
    // The end is excluded, so adjacent windows such as two passes of the loop never share an
    // event.
    std::copy_if (events.begin(), events.end(), std::back_inserter (result),
                  [from, to] (const Played& e) { return e.sample >= from && e.sample < to; });
    return result;
}

// 150 BPM at 48 kHz: 20 samples per tick exactly.
constexpr double bpm150 = 150.0;
// A beat lasts 0.4 s, or 19200 samples, and holds 960 ticks. At 120 BPM the same sum gives the 25
// samples per tick used further down.
constexpr int samplesPerTick150 = 20;
} // namespace

TEST (OneNotePlayback, OffPassesTheBlockThroughUnchanged)
{
    auto controller = makeController();
    controller->collectBends = true;
    controller->prepare (48000.0);
    controller->useMidiOnlySounds();   // a pending bend reset changes nothing either

    const std::vector<Played> in { noteOn (0, 1, 60), controllerMessage (3, 5, 7, 90), pitchWheel (10, 2, 100), noteOff (20, 1, 60) };
    // Whole lists are compared, so order, channels and sample positions must all survive.
    EXPECT_EQ (runBlock (*controller, in, 32), in);
}

TEST (OneNotePlayback, HoldingC3PlaysThePhraseInCOnChannelsOneToThree)
{
    auto controller = makePlayingController();
    const auto& p = controller->current;
    ASSERT_TRUE (p.enabled);
    ASSERT_EQ (p.resolvedKey, 2);   // C minor
    ASSERT_GT (p.eventCount, 0);

    // The cast comes before the multiplication so that the product is formed in 64 bits.
    const std::int64_t loopSamples = (std::int64_t) p.loopTicks * samplesPerTick150;
    const auto out = renderStream (*controller, { noteOn (0, 1, 48) }, loopSamples, 480, bpm150);

    const int root = Controller::fit (p, 48);
    // fit may move the held key by octaves but must keep its pitch class, here C.
    EXPECT_EQ (root % 12, 0);
    const auto played = noteOnsOf (out);
    ASSERT_FALSE (played.empty());
    for (const auto& n : played)
        EXPECT_TRUE (n.channel() >= 1 && n.channel() <= 3);
    EXPECT_EQ (played, expectedNoteOns (p, root, samplesPerTick150));
    EXPECT_TRUE (controller->rootHeld());
    EXPECT_EQ (controller->playedRoot(), root);
}

TEST (OneNotePlayback, LoopIsSeamlessAtAnyBlockSize)
{
    std::vector<std::vector<Played>> renders;
    std::int64_t loopSamples = 0;
    // Size 1 puts every sample in its own block, 17 makes block edges drift against the ticks, and
    // 4096 puts many ticks in one block.
    for (int blockSize : { 1, 17, 512, 4096 })
    {
        auto controller = makePlayingController();
        loopSamples = (std::int64_t) controller->current.loopTicks * samplesPerTick150;
        // The extra 1000 samples are 50 ticks of a third pass, so the comparison between block
        // sizes covers two seams.
        renders.push_back (renderStream (*controller, { noteOn (0, 1, 50) }, 2 * loopSamples + 1000, blockSize, bpm150));
    }
    ASSERT_FALSE (renders[0].empty());
    for (size_t i = 1; i < renders.size(); ++i)
        EXPECT_EQ (renders[i], renders[0]) << "block size render " << i;

    // The second pass is the first, one loop later, with nothing lost or doubled at the seam.
    auto first = between (renders[0], 0, loopSamples);
    auto second = between (renders[0], loopSamples, 2 * loopSamples);
    // Moving the second pass back by one loop lets events be compared by position as well as by
    // pitch.
    for (auto& e : second)
        e.sample -= loopSamples;
    EXPECT_EQ (noteOnsOf (second), noteOnsOf (first));
}

TEST (OneNotePlayback, AnotherKeyRestrikesAtTheNewRoot)
{
    auto controller = makePlayingController();
    const auto& p = controller->current;
    const int oldRoot = Controller::fit (p, 48);
    const int newRoot = Controller::fit (p, 52);
    ASSERT_EQ (newRoot - oldRoot, 4);

    auto history = renderStream (*controller, { noteOn (0, 1, 48) }, 96000, 256, 120.0);
    // The input position counts from the start of the block, while the output includes the block's
    // start: 96000 + 100 gives the switch sample 96100.
    const auto atSwitch = runBlock (*controller, { noteOn (100, 1, 52) }, 256, 96000, 120.0);
    constexpr std::int64_t switchSample = 96100;
    for (const auto& e : atSwitch)
        if (e.sample < switchSample)
            history.push_back (e);

    // A pitch struck twice without a note-off is listed twice, and a note-off removes just one
    // entry.
    std::vector<std::pair<int, int>> sounding;   // (channel, note) on and not yet off at the switch
    for (const auto& e : history)
    {
        const std::pair<int, int> note { e.channel(), e.bytes.size() > 1 ? e.bytes[1] : -1 };
        if (e.isNoteOn())
            sounding.push_back (note);
        else if (const auto found = std::find (sounding.begin(), sounding.end(), note); e.isNoteOff() && found != sounding.end())
            sounding.erase (found);
    }
    ASSERT_FALSE (sounding.empty());

    std::vector<std::pair<int, int>> struckAgain, released;
    for (const auto& e : atSwitch)
    {
        if (e.sample != switchSample)
            continue;
        if (e.isNoteOn())
            struckAgain.push_back ({ e.channel(), e.bytes[1] - 4 });
        if (e.isNoteOff())
            released.push_back ({ e.channel(), e.bytes[1] });
    }
    // Both lists are sorted because the order of strikes within one sample is not part of the
    // check.
    std::sort (sounding.begin(), sounding.end());
    std::sort (struckAgain.begin(), struckAgain.end());
    EXPECT_EQ (struckAgain, sounding);
    // Each sounding pitch is released once at the old root.
    sounding.erase (std::unique (sounding.begin(), sounding.end()), sounding.end());
    std::sort (released.begin(), released.end());
    EXPECT_EQ (released, sounding);
    EXPECT_EQ (controller->playedRoot(), newRoot);
    EXPECT_EQ (controller->heldKey(), 52);

    // Releasing the newer key falls back to the older one still held.
    runBlock (*controller, { noteOff (10, 1, 52) }, 256, 96256, 120.0);
    EXPECT_EQ (controller->playedRoot(), oldRoot);
}

TEST (OneNotePlayback, ReleasingTheKeyStopsThePhrase)
{
    auto controller = makePlayingController();
    renderStream (*controller, { noteOn (0, 1, 48) }, 96000, 512);

    const auto out = runBlock (*controller, { noteOff (7, 1, 48) }, 512, 0);
    // Controller 123 is All Notes Off. It has to appear on each phrase channel at sample 7,
    // exactly where the key was released.
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE (std::any_of (out.begin(), out.end(), [c] (const Played& e) { return e.isController (123) && e.channel() == c && e.sample == 7; }));
    // Notes struck before sample 7 are allowed, since the key was still down then.
    EXPECT_TRUE (noteOnsOf (between (out, 7, 512)).empty());
    EXPECT_FALSE (controller->rootHeld());

    // Twenty seconds without input would reveal a phrase that was only paused.
    const auto later = renderStream (*controller, {}, 48000 * 20, 4096);
    EXPECT_TRUE (noteOnsOf (later).empty());
}

TEST (OneNotePlayback, PerformanceGesturesReachAllThreePartsAndOthersPassThrough)
{
    auto controller = makePlayingController();
    // The gestures (sustain pedal 64, pitch wheel, modulation 1) arrive on channels 5, 9 and 4,
    // outside the phrase channels, so a copy found on channels 1 to 3 must come from the
    // controller.
    const std::vector<Played> in { controllerMessage (0, 5, 64, 127), pitchWheel (1, 9, 12000), controllerMessage (2, 4, 1, 33),
                                   controllerMessage (3, 6, 7, 90) };
    const auto out = runBlock (*controller, in, 64);

    for (int c = 1; c <= 3; ++c)
    {
        EXPECT_NE (std::find (out.begin(), out.end(), controllerMessage (0, c, 64, 127)), out.end()) << c;
        EXPECT_NE (std::find (out.begin(), out.end(), pitchWheel (1, c, 12000)), out.end()) << c;
        EXPECT_NE (std::find (out.begin(), out.end(), controllerMessage (2, c, 1, 33)), out.end()) << c;
    }
    // The pedal and wheel messages are replaced by the three copies: the originals no longer
    // appear on channels 5 and 9.
    EXPECT_EQ (std::find (out.begin(), out.end(), in[0]), out.end());
    EXPECT_EQ (std::find (out.begin(), out.end(), in[1]), out.end());
    EXPECT_NE (std::find (out.begin(), out.end(), in[3]), out.end());   // volume passes on its own channel
}

TEST (OneNotePlayback, SustainedNotesRingOnAtANewRoot)
{
    auto controller = makePlayingController();
    const auto& p = controller->current;
    const auto out = renderStream (*controller, { controllerMessage (0, 1, 64, 127), noteOn (0, 1, 48) },
                                   (std::int64_t) p.loopTicks * 25, 512);
    // With the pedal down every ended phrase note is kept as sustained; a new root strikes
    // them again (a note-on straight followed by its note-off) so they ring on under the pedal.
    const auto moved = runBlock (*controller, { noteOn (0, 1, 55) }, 64);
    const int newRoot = Controller::fit (p, 55);
    int restruck = 0;
    // Writing i + 1 < size() avoids size() - 1, which would wrap to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < moved.size(); ++i)
    {
        const auto& on = moved[i];
        const auto& off = moved[i + 1];
        if (on.isNoteOn() && off.isNoteOff() && on.channel() == off.channel() && on.bytes[1] == off.bytes[1])
        {
            ++restruck;
            // Subtracting the new root gives the pitch within the phrase, which shows that the
            // restruck notes were moved along with the root.
            EXPECT_GE (on.bytes[1] - newRoot, p.lowPitch);
            EXPECT_LE (on.bytes[1] - newRoot, p.highPitch);
        }
    }
    EXPECT_GT (restruck, 0);
    // No pedal message was sent into this block, so the one found on each channel is the
    // controller repeating the held pedal.
    for (int c = 1; c <= 3; ++c)
        EXPECT_NE (std::find (moved.begin(), moved.end(), controllerMessage (0, c, 64, 127)), moved.end()) << c;
}

TEST (OneNotePlayback, AuthoredBendsAreCollectedForTheProcessor)
{
    auto controller = makeController (21);
    controller->setEnabled (true);
    controller->setMood (6);   // cinematic arrangements carry their Lead's bends
    controller->collectBends = true;
    controller->prepare (48000.0);
    runBlock (*controller, {}, 16);
    int rolls = 0;
    auto hasBends = [&controller]
    {
        const auto& p = controller->current;
        return std::any_of (p.events, p.events + p.eventCount, [] (const Event& e) { return e.kind == 128; });
    };
    // Not every phrase has bends, so new ones are rolled, at most 40 times. The block after each
    // roll comes before current is looked at again.
    while (! hasBends() && rolls++ < 40)
    {
        controller->roll();
        runBlock (*controller, {}, 16);
    }
    ASSERT_TRUE (hasBends());

    const auto& p = controller->current;
    int expectedBends = 0;
    for (int i = 0; i < p.eventCount; ++i)
        expectedBends += (p.events[i].kind == 128 && ! p.mute[p.events[i].part]) ? 1 : 0;

    int collected = 0;
    juce::MidiBuffer buffer;
    buffer.ensureSize ((size_t) Controller::outputReserveBytes);
    // The key press is in the first block only: the buffer is cleared at the end of each pass, and
    // the key stays held.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    const std::int64_t loopSamples = (std::int64_t) p.loopTicks * 25;
    for (std::int64_t start = 0; start < loopSamples; start += 4096)
    {
        // The last block is cut short to stop exactly at the end of the loop; otherwise bends from
        // the next pass would be counted too.
        controller->process (buffer, (int) std::min<std::int64_t> (4096, loopSamples - start), 120.0);
        for (const auto metadata : buffer)
            EXPECT_FALSE (metadata.getMessage().isPitchWheel()) << "bends travel beside the MIDI";
        // bendCount covers a single block, so its bends must be read before the next call to
        // process.
        for (int b = 0; b < controller->bendCount; ++b)
        {
            EXPECT_EQ (controller->bends[(size_t) b].channel, 3);
            ++collected;
        }
        buffer.clear();
    }
    EXPECT_EQ (collected, expectedBends);
}

TEST (OneNotePlayback, TooManyEventsEndTheBlockWithAllSoundOff)
{
    auto controller = makePlayingController();
    std::vector<Played> in;
    // 8193 events are one more than a block accepts.
    for (int i = 0; i < 8193; ++i)
        in.push_back (controllerMessage (0, 5, 7, i % 128));
    const auto out = runBlock (*controller, in, 64);
    // The input is dropped as a whole and replaced by controller 120, All Sound Off, once for each
    // of the 16 MIDI channels.
    ASSERT_EQ (out.size(), 16u);
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ (out[(size_t) c - 1], controllerMessage (0, c, 120, 0));

    in.pop_back();   // 8192 fit
    EXPECT_EQ (runBlock (*controller, in, 64).size(), 8192u);
}

TEST (OneNotePlayback, NotesOutsideTheMidiRangeAreSkippedNotWrapped)
{
    auto controller = makePlayingController();
    // The reference is not const: the test overwrites the prepared phrase in place, before any key
    // is held.
    auto& p = controller->current;   // a synthetic phrase spanning the whole allowed range
    p.eventCount = 4;
    p.noteCount = 2;
    p.loopTicks = 3840;
    p.lowPitch = -60;
    p.highPitch = 67;
    // The fields are tick, pitch, value, part and kind; the events with value 0 end the notes 960
    // ticks later.
    p.events[0] = Event { 0, -60, 100, 0, -1 };
    p.events[1] = Event { 0, 67, 100, 2, -1 };
    p.events[2] = Event { 960, -60, 0, 0, -1 };
    p.events[3] = Event { 960, 67, 0, 2, -1 };

    // The phrase spans 128 pitches, so both ends would fit at root 60 only, which is not a whole
    // number of octaves from 49. At 49 the top reaches 116; an octave higher it would be 128.
    const int root = Controller::fit (p, 49);   // the top wins: 49, so -60 lands at -11
    ASSERT_EQ (root, 49);
    const auto out = renderStream (*controller, { noteOn (0, 1, 49) }, 48000, 512);
    const auto ons = noteOnsOf (out);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0], noteOn (0, 3, 116));
    for (const auto& e : out)
    {
        if (e.isNoteOff())
        {
            // The note at -11 must not leave a note-off either. Cut to seven bits it would show up
            // as 117.
            EXPECT_EQ (e.bytes[1], 116);
        }
    }
}

TEST (OneNotePlayback, SteadyBlocksAllocateNothing)
{
    auto controller = makePlayingController();
    juce::MidiBuffer buffer;
    buffer.ensureSize ((size_t) Controller::outputReserveBytes);
    buffer.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    controller->process (buffer, 512, 120.0);

    // Counting starts after the buffer is reserved and the first block with its key press has run,
    // so only the blocks that follow are measured.
    quarmelo::test::ScopedAllocationCounter counter;
    for (int block = 0; block < 2000; ++block)
    {
        buffer.clear();
        // The stream is disturbed twice while counting: a second key moves the root at block 700,
        // and from block 900 the pedal keeps ended notes sustained.
        if (block == 700)
            buffer.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 3);
        if (block == 900)
            buffer.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);
        controller->process (buffer, 512, 120.0);
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (OneNotePlayback, SwitchingOffHandsHeldKeysToTheInstrument)
{
    auto controller = makePlayingController();
    runBlock (*controller, { noteOn (0, 1, 48), noteOn (1, 2, 55) }, 512);
    controller->setEnabled (false);
    const auto out = runBlock (*controller, { noteOn (5, 1, 60) }, 512);
    // The keys return at sample 0 of the first block after switching off, on the channels they
    // were pressed on, ahead of that block's own input at sample 5.
    EXPECT_NE (std::find (out.begin(), out.end(), noteOn (0, 1, 48, 100)), out.end());
    EXPECT_NE (std::find (out.begin(), out.end(), noteOn (0, 2, 55, 100)), out.end());
    EXPECT_NE (std::find (out.begin(), out.end(), noteOn (5, 1, 60, 100)), out.end());   // passes through now
    EXPECT_FALSE (controller->active);
}

TEST (OneNotePlayback, RootFromTheHeldKeyAndTheKeyChoice)
{
    struct Case { int format; int catalogueVersion; int key; int expectedBase; };
    // Performance off (format 4): the key's tonic in the held key's octave; on: the held key plus the tonic offset.
    for (const auto c : { Case { 4, 16, 48, 49 }, Case { 5, 17, 52, 53 } })
    {
        auto controller = makeController();
        StateText state;
        state.format = c.format;
        state.catalogueVersion = c.catalogueVersion;
        state.key = state.resolvedKey = 3;   // C# major
        ASSERT_TRUE (controller->restoreState (state.text()));
        controller->prepare (48000.0);
        runBlock (*controller, { noteOn (0, 1, c.key) }, 64);
        EXPECT_EQ (controller->playedRoot(), Controller::fit (controller->current, c.expectedBase)) << c.format;
        EXPECT_EQ (controller->heldKey(), c.key);
    }
}

TEST (OneNotePlayback, LateTimestampsAreClampedIntoTheBlock)
{
    auto controller = makePlayingController();
    const auto out = runBlock (*controller, { noteOn (1000, 1, 48) }, 64);
    const auto ons = noteOnsOf (out);
    ASSERT_FALSE (ons.empty());   // the phrase's first notes start at the key press
    // 63 is the last sample of a 64-sample block, the nearest valid position to 1000.
    for (const auto& n : ons)
        EXPECT_EQ (n.sample, 63);
}

TEST (OneNotePlayback, BlockTempoFollowsTheHostWithinItsRange)
{
    auto controller = makeController();
    EXPECT_EQ (controller->blockTempo(), 120.0) << "before the first block";
    controller->prepare (48000.0);

    struct Case { double host; double expected; };
    // Both limits are included, and a value beyond them gives 120 rather than the nearest limit:
    // 19.99 does not become 20. The previous tempo is not kept either, since 400.5 follows 400.
    // NaN fails every ordered comparison, so it needs its own case.
    for (const auto c : { Case { 140.0, 140.0 }, Case { 20.0, 20.0 }, Case { 400.0, 400.0 },
                          Case { 19.99, 120.0 }, Case { 400.5, 120.0 }, Case { -90.0, 120.0 },
                          Case { std::numeric_limits<double>::quiet_NaN(), 120.0 },
                          Case { std::numeric_limits<double>::infinity(), 120.0 } })
    {
        runBlock (*controller, {}, 64, 0, c.host);
        EXPECT_EQ (controller->blockTempo(), c.expected) << c.host;
    }
}
