/*
 * Exercises the processor's block callback: which parameters, tempo, MIDI and requests a block
 * picks up, when notes sound, and what a block leaves behind. Tests prepare a ProcessorHarness,
 * send chords or raw MIDI through it and then look at the audio, the held notes, the meters or the
 * engine's state. Requests and parameter writes made between blocks are judged after a further
 * block has run, since that is where the processor acts on them. Preparation has to come before
 * rendering, as an unprepared processor gives silence.
 */
#include "ProcessorHarness.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace quarmelo::test
{
namespace
{
// A host transport whose answers a test changes between blocks. It can report nothing, a position
// without a tempo, or a position with one.
class FixedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reports)
            return {};
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        info.setPpqPosition (0.0);
        info.setIsPlaying (true);
        return info;
    }

    bool reports = true;
    std::optional<double> bpm;
};

TEST (AudioBlock, AParameterChangedBetweenBlocksReachesTheNextBlocksWhateverWroteIt)
{
    // The block keeps what it read from the parameters until one changes: every
    // way a value reaches the instrument must be seen by the blocks after it.
    using Write = std::function<void (ProcessorHarness&, float)>;
    const auto parameter = [] (ProcessorHarness& p) { return p->getParameterTree().getParameter ("master.output"); };
    const std::pair<const char*, Write> writers[] = {
        { "editor or host, notifying", [&] (ProcessorHarness& p, float gain)
          { parameter (p)->setValueNotifyingHost (parameter (p)->convertTo0to1 (gain)); } },
        { "host automation, as the plug-in wrapper applies it", [&] (ProcessorHarness& p, float gain)
          {
              auto* target = parameter (p);
              target->setValue (target->convertTo0to1 (gain));
              // The value is stored first and the listeners are told second, so they find the new
              // value already in place.
              target->sendValueChangedMessageToListeners (target->getValue());
          } },
        { "restored state", [&] (ProcessorHarness& p, float gain)
          {
              // The gain is changed in a second processor loaded with p's state, so the new value
              // reaches p through setStateInformation and no other way.
              juce::MemoryBlock state;
              p->getStateInformation (state);
              ProcessorHarness other;
              other->setStateInformation (state.getData(), (int) state.getSize());
              parameter (other)->setValueNotifyingHost (parameter (other)->convertTo0to1 (gain));
              state.reset();
              other->getStateInformation (state);
              p->setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "raw cell, announced", [] (ProcessorHarness& p, float gain) { p.set ("master.output", gain); } },
    };

    for (const auto& writer : writers)
    {
        // A named reference, not a structured binding: lambdas below capture it.
        const auto& write = writer.second;
        SCOPED_TRACE (writer.first);
        ProcessorHarness p;
        p.switchEffectsOff();
        p->prepareToPlay (48000.0, 256);
        // The -1 leaves out the note-offs, so the chord stays held while the gain changes.
        auto notes = chord ({ 48, 55, 60 }, 0, -1);
        p.renderBlock (notes, 256);
        juce::MidiBuffer none;
        const auto settle = [&] (int blocks)
        {
            juce::AudioBuffer<float> last;
            for (int b = 0; b < blocks; ++b)
                last = p.renderBlock (none, 256);
            return last;
        };
        // Proves there is sound before the first write; otherwise an instrument that is silent
        // anyway would pass the zero check below.
        ASSERT_GT (settle (8).getMagnitude (0, 0, 256), 0.0f);

        // A restored state may end the notes: each write is followed by the chord
        // again. The master gain ramps over 10 ms, so four blocks later the
        // output is silent or sounding again.
        const auto writeAndPlay = [&] (float gain)
        {
            write (p, gain);
            auto again = chord ({ 48, 55, 60 }, 0, -1);
            p.renderBlock (again, 256);
            // Only the last of the four blocks is measured. By then the chord block and three
            // settling blocks have passed, 1024 samples or about 21 ms, so the 480-sample ramp is
            // over.
            return settle (4).getMagnitude (0, 0, 256);
        };
        EXPECT_EQ (writeAndPlay (0.0f), 0.0f);
        EXPECT_GT (writeAndPlay (1.0f), 0.0f);
    }
}

TEST (AudioBlock, BlocksThatCannotBeRenderedLeaveEverythingAsItWas)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 512);
    // Left pending on purpose: neither of the two buffers below may use it up, and the check after
    // the loop must find the same 64.
    p->requestRuntimeReset (64);

    juce::AudioBuffer<float> mono (1, 64);
    juce::AudioBuffer<float> empty (2, 0);
    for (auto* buffer : { &mono, &empty })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p->processBlock (*buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    }
    EXPECT_EQ (p->getEngine().getPendingRuntimeReset(), 64);

    ProcessorHarness unprepared;
    juce::AudioBuffer<float> stereo (2, 64);
    // The buffer goes in with a non-zero sample, so silence afterwards shows that the call cleared
    // it and did not just return.
    stereo.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    unprepared->processBlock (stereo, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (stereo.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (unprepared->getOutputMeterLevel (0), 0.0f);
}

TEST (AudioBlock, APendingResetIsConsumedByTheNextBlock)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 256);
    auto notes = chord ({ 60 }, 0, -1);
    p.renderBlock (notes, 256);
    EXPECT_TRUE (p->isNoteHeld (60));

    p->requestRuntimeReset (64);
    p->requestRuntimeReset (64); // a second load before the block: still one reset
    juce::MidiBuffer none;
    const auto after = p.renderBlock (none, 256);

    EXPECT_EQ (p->getEngine().getPendingRuntimeReset(), -1);
    // The value passed to the reset becomes the mod wheel position on a 0 to 127 scale: 64 / 127
    // is about 0.504.
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 64.0f / 127.0f);
    EXPECT_FALSE (p->isNoteHeld (60));
    // The note never got a note-off, so a fully silent block shows that the reset ends it at once,
    // without a release tail.
    EXPECT_EQ (after.getMagnitude (0, 0, 256), 0.0f);
}

TEST (AudioBlock, HostTempoOutsideTwentyToFourHundredIsTakenAs120)
{
    ProcessorHarness p;
    FixedPlayHead head;
    p->setPlayHead (&head);
    p->prepareToPlay (48000.0, 64);

    // Sets what the play head will say, runs one block so that the engine reads it, and returns
    // the tempo then in force.
    const auto tempoAfterBlock = [&] (std::optional<double> bpm, bool reports = true)
    {
        head.bpm = bpm;
        head.reports = reports;
        juce::MidiBuffer none;
        p.renderBlock (none, 64);
        return p->getEngine().getHostTempoBpm();
    };

    EXPECT_EQ (tempoAfterBlock (90.0), 90.0);
    EXPECT_EQ (tempoAfterBlock (20.0), 20.0);
    EXPECT_EQ (tempoAfterBlock (400.0), 400.0);
    // The fallback neither clamps nor keeps the last tempo: after 400, a host tempo of 10 gives
    // 120, not 20 or 400.
    EXPECT_EQ (tempoAfterBlock (10.0), 120.0);
    EXPECT_EQ (tempoAfterBlock (500.0), 120.0);
    // NaN compares false with both limits, so a check that merely asks whether the tempo is below
    // 20 or above 400 would let it through.
    EXPECT_EQ (tempoAfterBlock (std::numeric_limits<double>::quiet_NaN()), 120.0);
    EXPECT_EQ (tempoAfterBlock (std::nullopt), 120.0);
    EXPECT_EQ (tempoAfterBlock (90.0, false), 120.0);
    // The play head is declared after the processor and so destroyed before it; the pointer is
    // withdrawn while both still exist.
    p->setPlayHead (nullptr);
}

TEST (AudioBlock, LightCpuRequestIsResentUntilEveryVoiceSwitched)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 256);
    auto held = chord ({ 60 }, 0, -1);
    p.renderBlock (held, 256);

    p->setLightCpuRequested (true);
    juce::MidiBuffer none;
    p.renderBlock (none, 256);
    EXPECT_EQ (p->getEngine().getLightCpuApplied(), -1); // the sounding voice waits for its idle point

    auto release = juce::MidiBuffer();
    release.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    p.renderBlock (release, 256);
    // The loop has a limit so that a request that is never applied fails below and does not hang.
    // 400 blocks of 256 samples are about 2.1 s, time for the released note to fade.
    for (int block = 0; block < 400 && p->getEngine().getLightCpuApplied() != 1; ++block)
        p.renderBlock (none, 256);
    EXPECT_EQ (p->getEngine().getLightCpuApplied(), 1);
    // Voices 0 to 7 are asked one by one, so the engine's own report is checked against them.
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE (p->getEngine().getVoice (v).isLightCpuMode());
}

TEST (AudioBlock, NotesStartOnTheirSampleAndEndAfterRelease)
{
    ProcessorHarness p;
    p.switchEffectsOff();
    p->prepareToPlay (48000.0, 512);
    // Sample 1234 is 2 * 512 + 210, inside the third block, so a start rounded to a block edge
    // would be noticed.
    const auto audio = p.render (chord ({ 57, 60, 64 }, 1234, 6000), 48000, 512);

    EXPECT_EQ (firstNonZeroSample (audio, 0), 1234);
    EXPECT_EQ (firstNonZeroSample (audio, 1), 1234);
    const int last = lastNonZeroSample (audio);
    EXPECT_GT (last, 6000);
    EXPECT_LT (last, 6000 + 48000 / 2); // the default release is 30 ms
    EXPECT_FALSE (p->isNoteHeld (60));
}

TEST (AudioBlock, OutputDoesNotDependOnTheBlockSize)
{
    const auto events = chord ({ 48, 55, 60, 64 }, 100, 9000);
    juce::AudioBuffer<float> reference;
    // The first size, 4096, supplies the reference. Size 1 gives each event a block position of 0,
    // and 17 leaves a short last block of 13 samples.
    for (const int block : { 4096, 1, 17, 256, 1000 })
    {
        ProcessorHarness p;
        p->prepareToPlay (48000.0, block);
        const auto audio = p.render (events, 24000, block);
        if (reference.getNumSamples() == 0)
        {
            reference = audio;
            EXPECT_GT (reference.getMagnitude (0, 0, 24000), 0.01f);
            continue;
        }
        int differing = 0;
        // Samples must match exactly, with no tolerance. Counting the differences gives one
        // failure per block size, not one for each sample.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 24000; ++i)
                differing += audio.getSample (c, i) != reference.getSample (c, i) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "block " << block;
    }
}

TEST (AudioBlock, HostileMidiNeitherCrashesNorAllocatesNorHangsNotes)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    midi.ensureSize (0x20000);
    for (int i = 0; i < 4100; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (3, 20 + i % 100, (juce::uint8) 90), i % 512);
    // addEvent sorts by position and puts a new event behind those at the same position. These
    // note-offs at 511 therefore follow all 4100 note-ons, which alone exceed the 4096 events that
    // are copied.
    for (int i = 0; i < 4100; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (3, 20 + i % 100), 511);
    // 0x45 and 0x3C have the top bit clear, so they are data bytes with no status byte before
    // them. 0x90 is a note-on that needs two data bytes and gets one.
    const juce::uint8 garbage[] = { 0x45, 0x12, 0x7F };
    midi.addEvent (garbage, 3, 5);
    const juce::uint8 runningStatus[] = { 0x3C, 0x40 };
    midi.addEvent (runningStatus, 2, 6);
    const juce::uint8 shortNote[] = { 0x90, 0x3C };
    midi.addEvent (shortNote, 2, 7);
    midi.addEvent (juce::MidiMessage::noteOff (5, 61), 8); // never started
    // This event and the next lie outside the 512-sample block, one before its start and one after
    // its end.
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), -40);
    midi.addEvent (juce::MidiMessage::noteOn (2, 65, (juce::uint8) 100), 9000);
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 3);
    midi.addEvent (juce::MidiMessage::allSoundOff (4), 100);

    juce::AudioBuffer<float> buffer (2, 512);
    {
        // The counter lives in this scope alone, so filling the buffer before it and reading the
        // results after it do not count.
        ScopedAllocationCounter counter;
        p->processBlock (buffer, midi);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_TRUE (midi.isEmpty());

    // The notes-offs lost to the cap were replaced by an All Sound Off on channel 3.
    int copied = 0, allSoundOff = 0, programChanges = 0;
    for (const auto e : p->getEngine().getCombinedMidi())
    {
        const auto message = e.getMessage();
        // The added All Sound Off sits at the largest int position, so an event at another
        // position is a copied one.
        copied += e.samplePosition != 2147483647 ? 1 : 0;
        allSoundOff += message.isAllSoundOff() && message.getChannel() == 3 && e.samplePosition == 2147483647 ? 1 : 0;
        programChanges += message.isProgramChange() ? 1 : 0;
    }
    EXPECT_EQ (copied, 4096);
    EXPECT_EQ (allSoundOff, 1);
    EXPECT_EQ (programChanges, 0);

    juce::MidiBuffer silence;
    // Note 64 was added at -40, ahead of the cap, so it needs a note-off of its own. processBlock
    // empties the buffer, so the note-off is sent in the first block and the other 99 run without
    // input.
    silence.addEvent (juce::MidiMessage::noteOff (2, 64), 0);
    juce::AudioBuffer<float> later (2, 512);
    for (int block = 0; block < 100; ++block)
    {
        later.clear();
        p->processBlock (later, silence);
    }
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (p->isNoteHeld ((std::uint8_t) note)) << note;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (later.getSample (c, i)));
}

TEST (AudioBlock, MetersHoldThePeakUntilRead)
{
    ProcessorHarness p;
    p.switchEffectsOff();
    p->prepareToPlay (48000.0, 512);
    auto notes = chord ({ 60 }, 0, -1);
    const auto block = p.renderBlock (notes, 512);

    const float peak = block.getMagnitude (0, 0, 512);
    EXPECT_GT (peak, 0.0f);
    EXPECT_EQ (p->getOutputMeterLevel (0), peak);
    // Reading a meter also resets it, so a second read with no block in between gives 0.
    EXPECT_EQ (p->getOutputMeterLevel (0), 0.0f);
    // The output has channels 0 and 1; asking for a channel beyond them reads as 0.
    EXPECT_EQ (p->getOutputMeterLevel (2), 0.0f);
}
} // namespace
} // namespace quarmelo::test
