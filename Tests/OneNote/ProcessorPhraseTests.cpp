/*
 * Plays the One Note phrase engine through the whole processor and compares the result with
 * independent references. The MIDI is checked against a lone controller given the same session
 * text and input. The voices are checked by turning their parameter records into text and matching
 * them with the records expected for the three parts. A last group checks the preset conversion on
 * its own, against the processor's parameter reader and against fixed numbers. A session has to be
 * restored before rendering, and the phrase it gives can be read from the controller once a block
 * has run.
 */
#include "ProcessorPhraseRig.h"

#include "AllocationCounter.h"
#include "engine/Catalogue.h"
#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace onenote_test;

// The phrase engine inside the processor: the block's MIDI after the phrase step must be
// exactly what the controller alone plays for the same session and input, and the voices
// that play a phrase part must sound with that part's sound.

namespace
{
// At 120 BPM and 48 kHz one tick is 25 samples.
constexpr int samplesPerTick = 25;

// Finds the loop length by restoring the session into a lone controller and running one short
// block, since the phrase shows in current only after a block has taken it. A beat at this tempo
// is 24000 samples, or 960 ticks of 25 samples.
std::int64_t loopSamplesOf (const StateText& state)
{
    auto controller = makeController (7);
    controller->prepare (48000.0);
    controller->restoreState (state.text());
    runBlock (*controller, {}, 16);
    return (std::int64_t) controller->current.loopTicks * samplesPerTick;
}

// The range is half open: an event at from is kept and one at to is not, so 96000 to 96001 picks
// out a single sample position.
std::vector<Played> between (const std::vector<Played>& events, std::int64_t from, std::int64_t to)
{
    std::vector<Played> result;
    std::copy_if (events.begin(), events.end(), std::back_inserter (result),
                  [from, to] (const Played& e) { return e.sample >= from && e.sample < to; });
    return result;
}

float peak (const juce::AudioBuffer<float>& audio, std::int64_t from, std::int64_t to)
{
    // Both ends are held inside the buffer, and to is never less than from, so a range beyond the
    // end becomes an empty one instead of a read outside the audio.
    from = std::clamp<std::int64_t> (from, 0, audio.getNumSamples());
    to = std::clamp<std::int64_t> (to, from, audio.getNumSamples());
    return std::max (audio.getMagnitude (0, (int) from, (int) (to - from)), audio.getMagnitude (1, (int) from, (int) (to - from)));
}

// Maps a 14-bit wheel value to -1..1 with 8192 as the centre. The two sides have different
// divisors because there are 8192 steps below the centre and 8191 above: 0 gives -1, 16383 gives
// 1, and 12000 gives 3808 / 8191, about 0.465.
float normalisedBend (int value)
{
    return value < 8192 ? (float) (value - 8192) / 8192.0f : (float) (value - 8192) / 8191.0f;
}
} // namespace

TEST (OneNoteOnTheRoad, HoldingC3PlaysThePhraseOnChannelsOneToThreeInC)
{
    const StateText state;   // C minor, MIDI only: the phrase plays the patch
    const auto loop = loopSamplesOf (state);
    ASSERT_GT (loop, 0);
    const std::vector<Played> in { noteOn (0, 1, 48) };

    ProcessorPhraseRig rig;
    ASSERT_TRUE (rig.restore (state));
    // One second more than the loop, so the comparison also covers the start of the second pass.
    const auto out = rig.render (in, loop + 48000, 512);

    EXPECT_EQ (out.midi, referenceStream (state, in, loop + 48000, 512));
    const auto notes = noteOnsOf (out.midi);
    ASSERT_FALSE (notes.empty());
    for (const auto& n : notes)
        EXPECT_TRUE (n.channel() >= 1 && n.channel() <= 3) << n.channel();
    EXPECT_TRUE (rig->getEngine().isOneNoteActive());
    // Only the pitch class is compared, so the root may lie in any octave as long as it is a C.
    EXPECT_EQ (rig->getOneNote().playedRoot() % 12, 0);
    EXPECT_GT (peak (out.audio, 0, loop), 0.01f);
    // The held key itself never sounds: only the phrase does.
    EXPECT_EQ (std::count (out.midi.begin(), out.midi.end(), noteOn (0, 1, 48)), 0);
}

TEST (OneNoteOnTheRoad, AnotherKeyRestrikesAndReleasingStopsThePhrase)
{
    const StateText state;
    // The second key comes at two seconds while the first is still down. Releasing it leaves 48
    // held, so the phrase has to stop only at 200000, when the last key goes up. Four more seconds
    // let the releases fade out.
    const std::vector<Played> in { noteOn (0, 1, 48), noteOn (96000, 1, 52), noteOff (150000, 1, 52), noteOff (200000, 1, 48) };
    constexpr std::int64_t total = 200000 + 4 * 48000;

    ProcessorPhraseRig rig;
    ASSERT_TRUE (rig.restore (state));
    const auto out = rig.render (in, total, 480);

    EXPECT_EQ (out.midi, referenceStream (state, in, total, 480));

    // At the new key every sounding part note is struck again four semitones up.
    const auto restruck = noteOnsOf (between (out.midi, 96000, 96001));
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE (restruck.empty());
    const auto before = noteOnsOf (between (out.midi, 0, 96000));
    // The new key is 52 and the old one 48, so each restruck note needs a note four semitones
    // lower on its own channel somewhere in the first two seconds. The match is against all
    // earlier notes, not just those still sounding.
    for (const auto& n : restruck)
        EXPECT_TRUE (std::any_of (before.begin(), before.end(), [&n] (const Played& b)
                                  { return b.channel() == n.channel() && b.bytes[1] + 4 == n.bytes[1]; }));

    EXPECT_TRUE (noteOnsOf (between (out.midi, 200000, total)).empty());
    EXPECT_FALSE (rig->getOneNote().rootHeld());
    // The voices must have finished their releases within the tail, not merely have stopped
    // receiving notes.
    for (int v = 0; v < VornithAudioProcessor::numVoices; ++v)
        EXPECT_TRUE (rig->getEngine().getVoice (v).isIdle()) << "voice " << v;
    // The window lies wholly inside the time the second key is held, so this shows that the phrase
    // is still audible after the restrike.
    EXPECT_GT (peak (out.audio, 100000, 150000), 0.01f);
}

TEST (OneNoteOnTheRoad, TheLoopIsSeamlessAtAnyBlockSize)
{
    const StateText state;
    const auto loop = loopSamplesOf (state);
    const std::vector<Played> in { noteOn (0, 1, 48) };
    const std::int64_t total = loop + 12000;   // across the loop's seam

    std::vector<ProcessorRender> renders;
    // One sample per block is the finest division there is, 17 puts block edges at odd places, and
    // 4096 is the largest block the rig is prepared for by default. Each size gets a fresh
    // processor, so no state carries over from one render to the next.
    for (int blockSize : { 1, 17, 512, 4096 })
    {
        ProcessorPhraseRig rig;
        ASSERT_TRUE (rig.restore (state));
        renders.push_back (rig.render (in, total, blockSize));
    }

    ASSERT_FALSE (noteOnsOf (renders[0].midi).empty());
    // The seam itself: the loop's first notes come again exactly one loop later.
    auto first = noteOnsOf (between (renders[0].midi, 0, 12000));
    // The second pass is moved back by one loop length before the comparison, so that equality
    // covers the positions as well as the notes.
    auto again = noteOnsOf (between (renders[0].midi, loop, loop + 12000));
    for (auto& e : again)
        e.sample -= loop;
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (again, first);

    // The render with one-sample blocks is the reference for the other three.
    for (size_t i = 1; i < renders.size(); ++i)
    {
        EXPECT_EQ (renders[i].midi, renders[0].midi) << "render " << i;
        // Differing samples are counted and reported once, as one expectation per sample would
        // flood the output. The comparison is exact, with no tolerance: the block size must not
        // change a single sample.
        int differing = 0;
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < (int) total; ++s)
                differing += renders[i].audio.getSample (c, s) != renders[0].audio.getSample (c, s) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "render " << i;
    }
}

// Both messages arrive on channel 1 only, and a copy of each must appear on channels 1, 2 and 3 at
// the same sample position. The engine must also take in the wheel itself, here with a range of
// two semitones: 12000 gives about 0.93 semitones.
TEST (OneNoteOnTheRoad, SustainAndPitchBendReachEveryPart)
{
    const StateText state;
    const std::vector<Played> in { noteOn (0, 1, 48), controllerMessage (1000, 1, 64, 127), pitchWheel (2000, 1, 12000) };

    ProcessorPhraseRig rig;
    ASSERT_TRUE (rig.restore (state));
    const auto out = rig.render (in, 4096, 512);

    for (int c = 1; c <= 3; ++c)
    {
        EXPECT_NE (std::find (out.midi.begin(), out.midi.end(), controllerMessage (1000, c, 64, 127)), out.midi.end()) << c;
        EXPECT_NE (std::find (out.midi.begin(), out.midi.end(), pitchWheel (2000, c, 12000)), out.midi.end()) << c;
    }
    EXPECT_FLOAT_EQ (rig->getEngine().getPerformanceInput().getPitchBend(), normalisedBend (12000));
    EXPECT_FLOAT_EQ (rig->getEngine().getPerformanceInput().getPitchBendSemitones(), 2.0f * normalisedBend (12000));
}

namespace
{
/** The first authored phrase whose own performance bends its parts. */
StateText phraseWithBends()
{
    using vornith::onenote::Catalogue;
    // Walks the candidates in order and returns the first one with a bend that will really be
    // played. An index whose session does not restore is passed over.
    for (int index = 3168; index < 3476; ++index)
    {
        StateText state;
        state.index = index;
        // The mood comes from the catalogue's own address for this index, so that the two fields
        // of the session text agree.
        state.mood = Catalogue::addressAt (index).mood;
        auto controller = makeController (7);
        controller->prepare (48000.0);
        if (! controller->restoreState (state.text()))
            continue;
        // The restored phrase can be read from current only after a block has picked it up.
        runBlock (*controller, {}, 16);
        const auto& p = controller->current;
        // A bend on a muted part does not count, because that part would not move in the test
        // below.
        for (int e = 0; e < p.eventCount; ++e)
            if (p.events[e].kind == 128 && ! p.mute[p.events[e].part])
                return state;
    }
    return {};
}
} // namespace

TEST (OneNoteOnTheRoad, ThePhraseOwnBendsMoveItsParts)
{
    const auto state = phraseWithBends();
    ASSERT_GE (state.index, 0) << "no phrase with authored bends";
    const auto loop = loopSamplesOf (state);
    const std::vector<Played> in { noteOn (0, 1, 48) };
    constexpr int block = 256;

    // What each part's bend target must be after every block: the last bend the phrase
    // played on that part, two semitones per full bend.
    std::vector<std::array<float, 3>> expected;
    {
        // Collecting is switched on before any block runs, so the controller records the bends of
        // each block for the loop below to read.
        auto controller = makeController (7);
        controller->collectBends = true;
        controller->prepare (48000.0);
        ASSERT_TRUE (controller->restoreState (state.text()));
        // The targets live outside the block loop: a part with no bend in a block keeps its last
        // target, and with several bends in one block the last one wins.
        std::array<float, 3> targets {};
        for (std::int64_t start = 0; start < loop; start += block)
        {
            // The key press goes in with the first block only. Later blocks get no input and just
            // continue the held phrase.
            runBlock (*controller, start == 0 ? in : std::vector<Played> {}, block, start);
            for (int b = 0; b < controller->bendCount; ++b)
                if (controller->bends[(size_t) b].channel >= 1 && controller->bends[(size_t) b].channel <= 3)
                    targets[(size_t) (controller->bends[(size_t) b].channel - 1)] = 2.0f * normalisedBend (controller->bends[(size_t) b].value);
            expected.push_back (targets);
        }
    }

    ProcessorPhraseRig rig;
    ASSERT_TRUE (rig.restore (state));
    std::vector<std::array<float, 3>> seen;
    bool anyBent = false;
    rig.render (in, loop, block, [&] (std::int64_t)
    {
        std::array<float, 3> now {};
        for (int c = 1; c <= 3; ++c)
            now[(size_t) (c - 1)] = rig->getEngine().getPhrasePartBend (c);
        // Guards against an empty success: if no part ever moved, two lists of zeros would still
        // be equal.
        anyBent = anyBent || now != std::array<float, 3> {};
        seen.push_back (now);
    });

    EXPECT_TRUE (anyBent);
    EXPECT_EQ (seen, expected);
}

// Counts the heap allocations made inside processBlock while a phrase plays with its own part
// sounds. The 400 blocks of 512 samples last about 4.3 seconds, and the second key, at block 200,
// brings a restrike into the measured stretch.
TEST (OneNoteOnTheRoad, PlayingAPhraseNeitherAllocatesNorWaits)
{
    StateText state;
    state.soundBankVersion = 0;   // part sounds on the voices too
    ProcessorPhraseRig rig (512);
    ASSERT_TRUE (rig.restore (state));

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // The space is reserved up front, so that events written into the buffer during a block need
    // not make it grow.
    midi.ensureSize (4096);
    std::size_t allocations = 0;
    for (int b = 0; b < 400; ++b)   // a few seconds: notes start, end and the loop turns
    {
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 5);
        if (b == 200)
            midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 7);
        // The counter is created after the input events have been added and lives for one block
        // only, so the test's own work is not counted.
        quarmelo::test::ScopedAllocationCounter counter;
        rig->processBlock (block, midi);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (rig->getEngine().isOneNoteActive());
}

TEST (OneNoteOnTheRoad, OffTheBlockPassesThroughUnchanged)
{
    // No session is restored here, so One Note stays off. The input includes a controller message
    // on channel 5 to show that other channels also pass through untouched.
    ProcessorPhraseRig rig;
    const std::vector<Played> in { noteOn (0, 1, 48), controllerMessage (30, 5, 7, 90), noteOff (300, 1, 48) };
    const auto out = rig.render (in, 512, 512);
    EXPECT_FALSE (rig->getEngine().isOneNoteActive());
    EXPECT_EQ (out.midi, in);
}

//==============================================================================
// Part sounds

namespace
{
// Writes a parameter record out as text, so that two sounds can be compared with a plain string
// comparison and a failure shows the differing field by name. Values have nine decimals; a smaller
// difference goes unseen. A field that is not listed here is not compared, so a new parameter that
// part sounds can change has to be added.
std::string describe (const vornith::dsp::ZedudeZ1Parameters& p)
{
    juce::String text;
    auto add = [&text] (const char* name, double value) { text << name << "=" << juce::String (value, 9) << " "; };
    auto envelope = [&add] (const char* name, const vornith::dsp::EnvelopeParameters& e)
    {
        add (name, e.attack), add ("d", e.decay), add ("s", e.sustain), add ("r", e.release);
        add ("ac", e.attackCurve), add ("dc", e.decayCurve), add ("rc", e.releaseCurve);
    };
    // The three rows write the same names in row order, so their place in the text tells them
    // apart.
    for (const auto& r : p.rows)
    {
        add ("type", r.type), add ("oct", r.octave), add ("semi", r.semitone), add ("fine", r.fineCents), add ("pan", r.pan);
        add ("copies", r.copies), add ("unison", r.unison), add ("spread", r.spread), add ("level", r.level);
        add ("mode", r.rowMode), add ("table", r.wavetable), add ("pos", r.wavetablePosition);
    }
    add ("drift", p.drift), add ("driftRate", p.driftRate), add ("glide", p.glideSeconds), add ("glideMode", p.glideMode);
    for (auto g : p.oscillatorGlide)
        add ("oscGlide", g);
    add ("f1", p.filterFrequency), add ("q1", p.filterResonance), add ("drive1", p.filterDrive), add ("env1", p.filterEnvAmount);
    add ("model1", p.filterModel), add ("model2", p.filter2Model), add ("vintage1", p.filterVintage), add ("vintage2", p.filter2Vintage);
    add ("f2", p.filter2Frequency), add ("q2", p.filter2Resonance), add ("drive2", p.filter2Drive), add ("env2", p.filter2EnvAmount);
    for (int r = 0; r < 3; ++r)
        add ("filterB", p.oscillatorFilterB[(size_t) r]), add ("filterC", p.oscillatorFilterC[(size_t) r]);
    add ("mode3", p.filter3Mode), add ("f3", p.filter3Frequency), add ("q3", p.filter3Resonance), add ("drive3", p.filter3Drive);
    add ("env3", p.filter3EnvAmount);
    envelope ("amp", p.ampEnvelope), envelope ("fenv1", p.filterEnvelope), envelope ("fenv2", p.filter2Envelope);
    envelope ("fenv3", p.filter3Envelope), envelope ("aux", p.auxEnvelope), envelope ("aux2", p.aux2Envelope);
    add ("src1", p.filterEnvSource), add ("src2", p.filter2EnvSource), add ("src3", p.filter3EnvSource);
    add ("use3", p.filter3EnvelopeInUse), add ("useAux", p.auxEnvelopeInUse), add ("useAux2", p.aux2EnvelopeInUse);
    return text.toStdString();
}

/** The sound every voice plays with One Note off: the patch itself. */
vornith::dsp::ZedudeZ1Parameters patchSound()
{
    // A new processor without a restored session plays the key directly. Two blocks are rendered
    // so that voice 0 has taken up its parameters before they are read.
    ProcessorPhraseRig rig;
    rig.render ({ noteOn (0, 1, 60) }, 1024, 512);
    return rig->getEngine().getVoice (0).getParameters();
}

/** Which part sound each sounding voice plays, by comparing with the three expected records. */
std::set<int> partsHeard (VornithAudioProcessor& processor, const std::array<std::string, 3>& expected, int& strangers)
{
    // Parts are numbered from 1, while positions in expected start at 0. If two expected records
    // were equal, a voice would be counted for the first of them only, so a test that wants
    // several parts needs records that differ.
    std::set<int> parts;
    strangers = 0;
    for (int v = 0; v < VornithAudioProcessor::numVoices; ++v)
    {
        // An idle voice sounds no part, so its record is neither matched nor counted as a
        // stranger.
        if (processor.getEngine().getVoice (v).isIdle())
            continue;
        const auto heard = describe (processor.getEngine().getVoice (v).getParameters());
        const auto found = std::find (expected.begin(), expected.end(), heard);
        if (found == expected.end())
            ++strangers;
        else
            parts.insert ((int) (found - expected.begin()) + 1);
    }
    return parts;
}

/** The parts heard while C3 plays a phrase for four seconds, and how many
    sounding voices matched none of the expected sounds. `beforeCounting` runs
    after each block, before its voices are compared. */
struct Hearing
{
    // A set, so a part counts once however many blocks it sounds in. The strangers add up over the
    // blocks instead: one wrong voice lasting ten blocks counts ten times.
    std::set<int> parts;
    int strangers = 0;
};

// Takes expected by reference and reads it again after every block. This lets beforeCounting fill
// in the records during the first block's callback, before any voice is compared.
Hearing hearPartsOfAPhrase (ProcessorPhraseRig& rig, const std::array<std::string, 3>& expected,
                            const std::function<void (std::int64_t)>& beforeCounting = {})
{
    Hearing hearing;
    rig.render ({ noteOn (0, 1, 48) }, 4 * 48000, 512, [&] (std::int64_t start)
    {
        if (beforeCounting)
            beforeCounting (start);
        int blockStrangers = 0;
        for (int part : partsHeard (*rig, expected, blockStrangers))
            hearing.parts.insert (part);
        hearing.strangers += blockStrangers;
    });
    return hearing;
}
} // namespace

TEST (OneNotePartSoundsOnTheRoad, GeneratedPartSoundsReplaceThePatchForTheirVoices)
{
    StateText state;
    state.soundBankVersion = 0;   // the phrase's own generated sounds
    // Taken from a separate processor with One Note off, as the base on which the part sounds are
    // laid.
    const auto patch = patchSound();

    ProcessorPhraseRig rig;
    ASSERT_TRUE (rig.restore (state));
    std::array<std::string, 3> expected;
    // The phrase's own sounds are known once its first block has played.
    const auto hearing = hearPartsOfAPhrase (rig, expected, [&] (std::int64_t start)
    {
        if (start == 0)
            for (int part = 1; part <= 3; ++part)
            {
                // Each part starts from its own copy of the patch, because applySound writes into
                // the record it is given. Reusing one record could carry values of one part over
                // to the next.
                auto record = patch;
                rig->getOneNote().applySound (part, record);
                expected[(size_t) (part - 1)] = describe (record);
            }
    });

    // If a part sound equalled the patch, a voice still playing the patch would be taken for that
    // part and the test would prove nothing.
    for (const auto& e : expected)
        EXPECT_NE (e, describe (patch));
    EXPECT_EQ (hearing.strangers, 0);
    // Two parts are enough, since a phrase need not have all three sounding.
    EXPECT_GE (hearing.parts.size(), 2u);
}

TEST (OneNotePartSoundsOnTheRoad, ArtistPresetPartsPlayTheConvertedPreset)
{
    StateText state;
    state.soundBankVersion = 1;
    // Three different numbers, one for each part; the loop below looks each one up in the list of
    // its own part.
    state.presetNumbers[0] = 3, state.presetNumbers[1] = 5, state.presetNumbers[2] = 10;

    std::array<std::string, 3> expected;
    for (int part = 0; part < 3; ++part)
    {
        namespace ulvo = vornith::onenote::ulvo;
        // The conversion starts from a default record and not from the patch, so the voices must
        // match a sound that takes nothing from the patch.
        vornith::dsp::ZedudeZ1Parameters record;
        VornithAudioProcessor::convertArtistPreset (ulvo::preset (static_cast<ulvo::Part> (part), state.presetNumbers[part])->values, record);
        expected[(size_t) part] = describe (record);
    }

    ProcessorPhraseRig rig;
    ASSERT_TRUE (rig.restore (state));
    const auto hearing = hearPartsOfAPhrase (rig, expected);
    EXPECT_EQ (hearing.strangers, 0);
    EXPECT_GE (hearing.parts.size(), 2u);
}

TEST (OneNotePartSoundsOnTheRoad, RoleRoutingGivesEachMidiOnlyPartOneRow)
{
    const StateText state;   // MIDI only
    const auto patch = patchSound();
    ProcessorPhraseRig rig;
    rig->setOneNoteRoleRouting (true);
    ASSERT_TRUE (rig.restore (state));

    // Chords keep row 2, Bass row 1, Lead row 3.
    std::array<std::string, 3> expected;
    for (int part = 0; part < 3; ++part)
    {
        auto record = patch;
        // The kept row as a zero-based index: part 0 keeps index 1, part 1 keeps index 0 and part
        // 2 keeps index 2. Everything else in the record stays as in the patch, so routing may
        // change nothing but the two other levels.
        const int kept = part == 0 ? 1 : (part == 1 ? 0 : 2);
        for (int r = 0; r < 3; ++r)
            if (r != kept)
                record.rows[(size_t) r].level = 0.0;
        expected[(size_t) part] = describe (record);
    }

    const auto hearing = hearPartsOfAPhrase (rig, expected);
    EXPECT_EQ (hearing.strangers, 0);
    EXPECT_GE (hearing.parts.size(), 2u);
}

TEST (OneNotePartSoundsOnTheRoad, RoleRoutingStepsAsideWhenTheRowsHaveKeyRanges)
{
    // Key ranges already say which row plays which notes; role routing must
    // not silence rows on top of them.
    const StateText state;   // MIDI only
    ProcessorPhraseRig rig;
    rig->setOneNoteRoleRouting (true);
    // 126 is one below the highest MIDI note, so the row has a range that is not the full one
    // while still covering nearly every key. The value is written straight into its cell, and the
    // call after it tells the processor that cells were written.
    rig->rawValueForId ("osc3.key.high")->store (126.0f);
    rig->noteParameterCellsWritten();
    ASSERT_TRUE (rig.restore (state));

    int sounding = 0, rowsSilenced = 0;
    rig.render ({ noteOn (0, 1, 48) }, 2 * 48000, 512, [&] (std::int64_t)
    {
        for (int v = 0; v < VornithAudioProcessor::numVoices; ++v)
        {
            if (rig->getEngine().getVoice (v).isIdle())
                continue;
            // Counted so that the test cannot pass merely because no voice played: without voices,
            // no row could be found silenced either.
            ++sounding;
            for (const auto& row : rig->getEngine().getVoice (v).getParameters().rows)
                rowsSilenced += row.level == 0.0 ? 1 : 0;
        }
    });
    EXPECT_GT (sounding, 0);
    EXPECT_EQ (rowsSilenced, 0);
}

//==============================================================================
// Artist presets through the instrument's own parameter reading

TEST (OneNoteArtistPresetConversion, EveryPresetReadsAsTheSameValuesSetOnTheHostParameters)
{
    namespace ulvo = vornith::onenote::ulvo;
    for (int i = 0; i < ulvo::presetCount; ++i)
    {
        const auto& sound = ulvo::presets[(size_t) i];
        // Names the preset in any failure below, since the loop runs through the whole table.
        SCOPED_TRACE (std::string (sound.name));

        // The same values written where the host parameters live, read back by the
        // processor's reader; filter models and row modes as a part sound takes them.
        auto processor = std::make_unique<VornithAudioProcessor>();
        // A preset's values are stored in control order, so one index serves both the table and
        // the processor. The processor is new for each preset, so nothing is left over from the
        // one before.
        for (int control = 0; control < ulvo::presetParameterCount; ++control)
            processor->rawValueForControl (control)->store (sound.values[(size_t) control]);
        const vornith::engine::RuntimeParameterReader reader ([&processor] (std::string_view id) { return processor->rawValueForId (id); });

        auto choice = [&processor] (const char* id, int high)
        {
            // Rounds to the nearest whole number first and then limits it to the valid range, so
            // 0.6 becomes 1 and a value above high becomes high.
            return std::clamp ((int) std::lround (processor->rawValueForId (id)->load()), 0, high);
        };
        const int model1 = choice ("filter.mode", 2);
        // The first filter takes precedence: when it has a model other than 0, the second is set
        // to 0 whatever the preset says.
        const int model2 = model1 != 0 ? 0 : choice ("filter2.mode", 2);
        // Both models are packed into one number, the first in the lowest two bits and the second
        // in the next two. Model 2 on the first filter gives 2, and model 2 on the second gives 8.
        auto expected = reader.readVoiceParameters ((std::uint32_t) model1 | ((std::uint32_t) model2 << 2));
        expected.rows[0].rowMode = choice ("osc1.mode", 1);
        expected.rows[1].rowMode = choice ("osc2.mode", 1);
        expected.rows[2].rowMode = choice ("osc3.mode", 1);
        // These switches are set to off by hand on the expected side, because a converted preset
        // leaves them off.
        expected.filterVintage = expected.filter2Vintage = false;
        expected.filter3EnvelopeInUse = expected.auxEnvelopeInUse = expected.aux2EnvelopeInUse = false;

        vornith::dsp::ZedudeZ1Parameters converted;
        VornithAudioProcessor::convertArtistPreset (sound.values, converted);
        EXPECT_EQ (describe (converted), describe (expected));
    }
}

// Pins one preset to fixed numbers, so a mistake shared by the conversion and the parameter reader
// would still be noticed. The tolerances leave room for float rounding. The level of row 2,
// 1.25893, is a gain of 2 dB: 10 to the power of 2 / 20.
TEST (OneNoteArtistPresetConversion, TheFirstChordsPresetSoundsAsDesigned)
{
    namespace ulvo = vornith::onenote::ulvo;
    vornith::dsp::ZedudeZ1Parameters p;
    VornithAudioProcessor::convertArtistPreset (ulvo::preset (ulvo::Part::Chords, 0)->values, p);

    EXPECT_EQ (p.rows[0].type, 1);
    EXPECT_DOUBLE_EQ (p.rows[0].fineCents, -7.0);
    EXPECT_EQ (p.rows[0].copies, 1);
    EXPECT_NEAR (p.rows[0].unison, 0.4794, 1e-4);
    EXPECT_NEAR (p.rows[0].spread, 35.86, 1e-4);
    EXPECT_EQ (p.rows[0].level, 0.0);
    EXPECT_EQ (p.rows[1].copies, 5);
    EXPECT_NEAR (p.rows[1].level, 1.25893, 1e-5);
    EXPECT_NEAR (p.rows[2].pan, 0.5192, 1e-4);
    EXPECT_NEAR (p.drift, 0.687, 1e-6);
    EXPECT_NEAR (p.filterFrequency, 1170.77, 1e-2);
    EXPECT_NEAR (p.filterResonance, 0.578, 1e-6);
    EXPECT_NEAR (p.filterDrive, 2.55, 1e-6);
    EXPECT_NEAR (p.ampEnvelope.attack, 0.0046f, 1e-6);
    EXPECT_NEAR (p.ampEnvelope.decay, 0.22f, 1e-6);
    EXPECT_NEAR (p.ampEnvelope.sustain, 0.45f, 1e-6);
    EXPECT_NEAR (p.ampEnvelope.release, 0.05f, 1e-6);
}

TEST (OneNoteArtistPresetConversion, FilterModelsAndRowModesFollowThePartSoundRules)
{
    namespace ulvo = vornith::onenote::ulvo;
    const auto& ids = vornith::state::parameterIds;
    // Gives a parameter's position in the id list, which is also its position in a preset's
    // values. An unknown id would give the list's size, one past the last entry, so the ids used
    // below must exist.
    auto indexOf = [&ids] (std::string_view id) { return (size_t) (std::find (ids.begin(), ids.end(), id) - ids.begin()); };

    struct Case
    {
        float filter1, filter2, oscMode;
        int model1, model2, rowMode;
    };
    // The third and fourth rows test rounding and limits: 2.4 rounds to 2 and 0.6 to 1, while 7 is
    // limited to 2 and -3 to 0.
    const Case cases[] {
        { 1.0f, 1.0f, 0.0f, 1, 0, 0 },   // only one filter may run a Polivoks model
        { 0.0f, 2.0f, 1.0f, 0, 2, 1 },
        { 2.4f, 0.0f, 0.6f, 2, 0, 1 },
        { 7.0f, -3.0f, 0.4f, 2, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // The three values are changed in a copy, so the preset table stays as it is for the other
        // cases and tests.
        auto values = ulvo::preset (ulvo::Part::Bass, 2)->values;
        values[indexOf ("filter.mode")] = c.filter1;
        values[indexOf ("filter2.mode")] = c.filter2;
        values[indexOf ("osc2.mode")] = c.oscMode;
        vornith::dsp::ZedudeZ1Parameters p;
        VornithAudioProcessor::convertArtistPreset (values, p);
        EXPECT_EQ (p.filterModel, c.model1) << c.filter1 << " " << c.filter2;
        EXPECT_EQ (p.filter2Model, c.model2) << c.filter1 << " " << c.filter2;
        EXPECT_EQ (p.rows[1].rowMode, c.rowMode) << c.oscMode;
        // Switches a preset does not store (vintage filters, one-shot rows) stay off.
        EXPECT_FALSE (p.filterVintage);
        EXPECT_NE (p.rows[1].rowMode, 2);
    }
}
