#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using quarmelo::test::ModulationRig;

namespace
{
// Sources and destinations as the matrix and the LFOs number them.
constexpr int velocity = 6, modWheel = 8;
constexpr int cutoff = 0, voiceGlide = 53, osc3Glide = 56, ampAttack = 77, env2Release = 100, afterEnvelopes = 101;

juce::MidiBuffer note (int number, int vel, int sample, bool on = true)
{
    juce::MidiBuffer midi;
    midi.addEvent (on ? juce::MidiMessage::noteOn (1, number, (juce::uint8) vel) : juce::MidiMessage::noteOff (1, number),
                   sample);
    return midi;
}

/** Renders `blocks` blocks of 512 samples, appending the left channel. */
void record (ModulationRig& rig, juce::MidiBuffer first, int blocks, std::vector<float>& out)
{
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi = first;
        const auto block = rig.p.renderBlock (midi, 512);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
    }
}
} // namespace

TEST (NoteStartEvaluation, IsNeededOnlyWhenANoteLatchesSomethingModulatedOrKeyDependent)
{
    struct Case
    {
        const char* name;
        std::function<void (ModulationRig&)> setUp;
        bool needed;
    };
    const Case cases[] = {
        { "nothing modulated", [] (ModulationRig&) {}, false },
        { "cutoff modulated", [] (ModulationRig& r) { r.route (0, velocity, cutoff, 50.0f); }, false },
        { "LFO on the voice glide", [] (ModulationRig& r) { r.lfo (0, 2.0f, 50.0f, voiceGlide); }, true },
        { "LFO on a row glide, depth 0", [] (ModulationRig& r) { r.lfo (1, 2.0f, 0.0f, osc3Glide); }, false },
        { "matrix row on a row glide", [] (ModulationRig& r) { r.route (3, modWheel, osc3Glide, 20.0f); }, true },
        { "matrix row on a glide, depth 0", [] (ModulationRig& r) { r.route (3, modWheel, voiceGlide, 0.0f); }, false },
        { "LFO on the amp attack", [] (ModulationRig& r) { r.lfo (2, 1.0f, 10.0f, ampAttack); }, true },
        { "matrix row on the last envelope time", [] (ModulationRig& r) { r.route (5, velocity, env2Release, -30.0f); }, true },
        { "matrix row just past the envelopes", [] (ModulationRig& r) { r.route (5, velocity, afterEnvelopes, 30.0f); }, false },
        { "a key range on one row", [] (ModulationRig& r) { r.p.set ("osc2.key.high", 100.0f); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModulationRig rig;
        c.setUp (rig);
        rig.play (1);
        EXPECT_EQ (rig.p->getEngine().wouldEvaluateNoteStart (1), c.needed);
    }
}

TEST (NoteStartEvaluation, ASoftNoteOnAVoiceALoudNoteUsedStartsWithItsOwnModulatedAttack)
{
    // Velocity lengthens the attack. A soft note on the voice a loud note used
    // last must start with the times evaluated for its own velocity. The note
    // starts on a block's last sample, so the record the voice holds after the
    // block is the one it was handed at the note start.
    auto makeRig = [] (float voiceMode)
    {
        auto rig = std::make_unique<ModulationRig> (false, false);
        rig->p.set ("voice.mode", voiceMode);
        rig->p.set ("amp.attack", 0.002f);
        rig->p.set ("amp.release", 0.05f);
        rig->route (0, velocity, ampAttack, 4.0f);
        rig->p->prepareToPlay (48000.0, 512);
        return rig;
    };
    constexpr int soft = 13, loud = 127, lastSample = 511;
    auto attackOfVoiceZero = [] (ModulationRig& rig) { return rig.p->getEngine().getVoice (0).getParameters().ampEnvelope.attack; };

    for (const float mode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode == 0.0f ? "MONO" : "POLY");
        auto fresh = makeRig (mode);
        std::vector<float> audio;
        record (*fresh, note (60, soft, lastSample), 1, audio);
        const auto softAttack = attackOfVoiceZero (*fresh);

        auto loudRig = makeRig (mode);
        record (*loudRig, note (60, loud, lastSample), 1, audio);
        const auto loudAttack = attackOfVoiceZero (*loudRig);
        ASSERT_GT (loudAttack, 4.0f * softAttack) << "the route must lengthen a loud note's attack";

        // Every voice plays a loud note and ends it, so whichever voice the
        // soft note takes last played a loud one.
        auto used = makeRig (mode);
        juce::MidiBuffer loudChord, release;
        for (int n = 0; n < 8; ++n)
        {
            loudChord.addEvent (juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) loud), n);
            release.addEvent (juce::MidiMessage::noteOff (1, 60 + n), n);
        }
        record (*used, loudChord, 20, audio);
        record (*used, release, 40, audio);
        record (*used, note (60, soft, lastSample), 1, audio);

        int voice = -1;
        for (int v = 0; v < 8; ++v)
            if (! used->p->getEngine().getVoice (v).isIdle())
                voice = v;
        ASSERT_GE (voice, 0);
        EXPECT_FLOAT_EQ (used->p->getEngine().getVoice (voice).getParameters().ampEnvelope.attack, softAttack);
    }
}
