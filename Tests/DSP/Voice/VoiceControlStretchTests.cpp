// The voice's per-sample control work takes short cuts while its controls are
// at rest: an unchanged modulated record is not applied again, filters are not
// handed targets they hold, and cutoffs that do not follow an envelope are not
// recomputed. These tests hold each short cut to the full work it replaces.

#include "VoiceTestSupport.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace quarmelo::test::voice;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
/** A saw through a resonant ladder with short envelopes, so sustain is
    reached within a few blocks and a release ends within a few more. */
ZedudeZ1Parameters sawPatch()
{
    ZedudeZ1Parameters p = sawThroughLadder (4000.0, 0.4);
    p.ampEnvelope = { 0.002f, 0.01f, 0.8f, 0.02f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.002f, 0.02f, 0.5f, 0.02f, 0.0f, 0.0f, 0.0f };
    return p;
}

/** What the processor does to a voice at the start of one block. */
struct BlockEvent
{
    std::size_t block;
    std::function<void (ZedudeZ1Parameters&)> changeRecord; // may be empty
    int noteOn = -1;                                        // note number, or -1
    bool noteOff = false;
};

/** A note's life with every kind of record change the per-block hand-over
    meets: a moving cutoff, a cutoff change during sustain, model and route
    cross-fades, a release, changes while idle and a second note. */
std::vector<BlockEvent> busyNoteEvents()
{
    return {
        { 0, nullptr, 57 },
        { 3, [] (ZedudeZ1Parameters& p) { p.filterEnvAmount = 50.0; } },
        { 6, [] (ZedudeZ1Parameters& p) { p.filterEnvAmount = 0.0; } },
        { 8, [] (ZedudeZ1Parameters& p) { p.filterFrequency = 300.0; } },
        { 10, [] (ZedudeZ1Parameters& p) { p.filterModel = 1; } },
        { 13, [] (ZedudeZ1Parameters& p) { p.oscillatorFilterC[0] = true; p.filter3Mode = 2; } },
        { 16, [] (ZedudeZ1Parameters& p) { p.rows[0].copies = 5; p.rows[0].unison = 0.7; p.rows[0].spread = 20.0; } },
        { 20, nullptr, -1, true },
        { 30, [] (ZedudeZ1Parameters& p) { p.filterModel = 0; p.oscillatorFilterC[0] = false; } },
        { 32, nullptr, 64 },
        { 34, [] (ZedudeZ1Parameters& p) { p.filterVintage = true; p.filterFrequency = 900.0; } },
    };
}

/** A release and a new note on an unchanged record, and a steal. */
std::vector<BlockEvent> plainNoteEvents()
{
    return {
        { 0, nullptr, 57 },
        { 12, nullptr, -1, true },
        { 40, nullptr, 60 },
        { 52, [] (ZedudeZ1Parameters& p) { p.filterModel = 2; p.rows[0].copies = 3; p.rows[0].unison = 0.5; } },
        { 53, nullptr, 62 },
    };
}

enum class Entry
{
    single,
    batch
};

/** Plays the events on a voice, handing it the record at every block through
    `handOver`, and returns the rendered output. */
Stereo playWithHandOver (const std::vector<BlockEvent>& events, std::size_t blocks, std::size_t blockSize,
                         Entry entry, bool light,
                         const std::function<void (ZedudeZ1Voice&, const ZedudeZ1Parameters&)>& handOver)
{
    auto voice = makeVoice (sawPatch(), 3, 77);
    if (voice == nullptr)
        return {};
    voice->setLightCpuModeIfIdle (light);
    ZedudeZ1Parameters record = sawPatch();
    Stereo out;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (const auto& event : events)
        {
            if (event.block != b)
                continue;
            if (event.changeRecord)
                event.changeRecord (record);
            if (event.noteOn >= 0)
                voice->noteOn (event.noteOn, 0.9f, b + 1);
            if (event.noteOff)
                voice->noteOff();
        }
        handOver (*voice, record);
        Stereo part { std::vector<float> (blockSize, 0.0f), std::vector<float> (blockSize, 0.0f) };
        if (entry == Entry::single)
            voice->render (part.left.data(), part.right.data(), blockSize);
        else
            ZedudeZ1Voice::renderBatch (voice.get(), 1, part.left.data(), part.right.data(), blockSize);
        append (out, part);
    }
    return out;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

double energy (const Stereo& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += (double) x.left[i] * x.left[i] + (double) x.right[i] * x.right[i];
    return sum;
}
} // namespace

TEST (VoiceControlStretch, RepeatedModulatedRecordPlaysExactlyAsAFullApplicationEveryBlock)
{
    // Short blocks put several hand-overs inside each 5 ms cross-fade.
    struct Case
    {
        const char* name;
        std::vector<BlockEvent> events;
        std::size_t blocks;
        std::size_t blockSize;
        Entry entry;
        bool light;
    };
    const Case cases[] {
        { "busy, single", busyNoteEvents(), 48, 256, Entry::single, false },
        { "busy, batch", busyNoteEvents(), 48, 256, Entry::batch, false },
        { "busy, batch, light", busyNoteEvents(), 48, 256, Entry::batch, true },
        { "busy, short blocks", busyNoteEvents(), 48, 64, Entry::batch, false },
        { "busy, short blocks, light", busyNoteEvents(), 48, 64, Entry::single, true },
        { "plain note, batch", plainNoteEvents(), 64, 256, Entry::batch, false },
        { "plain note, short blocks", plainNoteEvents(), 64, 32, Entry::single, false },
    };

    for (const auto& c : cases)
    {
        const auto skipping = playWithHandOver (c.events, c.blocks, c.blockSize, c.entry, c.light,
                                                [] (ZedudeZ1Voice& v, const ZedudeZ1Parameters& p)
                                                { v.setModulatedParameters (p); });
        const auto full = playWithHandOver (c.events, c.blocks, c.blockSize, c.entry, c.light,
                                            [] (ZedudeZ1Voice& v, const ZedudeZ1Parameters& p)
                                            { v.applyValidatedParameters (v.sanitizeParameters (p), false); });
        ASSERT_EQ (skipping.size(), c.blocks * c.blockSize) << c.name;
        EXPECT_GT (energy (full, 0, full.size()), 1.0) << c.name;
        EXPECT_TRUE (sameBits (skipping.left, full.left)) << c.name;
        EXPECT_TRUE (sameBits (skipping.right, full.right)) << c.name;
    }
}

TEST (VoiceControlStretch, ChangedForgottenOrInvalidRecordsAreAppliedAgain)
{
    auto voice = makeVoice (sawPatch());
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 2048); // into sustain: the controls are at rest

    auto a = sawPatch();
    voice->setModulatedParameters (a);
    auto changed = a;
    changed.filterFrequency = 3000.0;
    voice->setModulatedParameters (changed);
    EXPECT_EQ (voice->getParameters().filterFrequency, 3000.0);

    // A record applied another way in between makes the same modulated record new again.
    auto other = a;
    other.filterFrequency = 500.0;
    voice->setParameters (other);
    voice->setModulatedParameters (changed);
    EXPECT_EQ (voice->getParameters().filterFrequency, 3000.0);

    // A record holding a NaN equals no record: it is sanitised every time.
    auto broken = a;
    broken.filterFrequency = std::numeric_limits<double>::quiet_NaN();
    broken.rows[0].level = 7.0;
    for (int i = 0; i < 2; ++i)
    {
        voice->setModulatedParameters (broken);
        EXPECT_EQ (voice->getParameters().filterFrequency, 1000.0) << i;
        EXPECT_EQ (voice->getParameters().rows[0].level, ZedudeZ1Voice::maximumRowLevel) << i;
        voice->setParameters (other);
    }
}

TEST (VoiceControlStretch, CutoffChangeWhileTheEnvelopesRestReachesTheFilter)
{
    // In sustain nothing moves on its own, yet a cutoff handed over between
    // blocks must reach the filter moved by the resting envelope (here an
    // eighth of the cutoff), not stay at the plain cutoff that taking the
    // record gives the filters.
    for (const int model : { 0, 1 })
    {
        auto p = sawPatch();
        p.filterModel = model;
        p.filterFrequency = 4000.0;
        p.filterEnvAmount = -100.0;
        p.filterEnvelope.sustain = 0.5f;
        auto voice = makeVoice (p);
        voice->noteOn (45, 1.0f, 1);
        renderVoice (*voice, 8 * block);
        voice->setModulatedParameters (p); // the same record again: nothing to do
        renderVoice (*voice, block);
        const auto heldHz = [&voice, model]
        { return model == 0 ? ZedudeZ1VoiceInspector::ladderTargetHz (*voice, 0) : ZedudeZ1VoiceInspector::polivoksTargetHz (*voice, 0); };
        EXPECT_EQ (heldHz(), 500.0) << model;

        p.filterFrequency = 12000.0;
        voice->setModulatedParameters (p);
        renderVoice (*voice, block);
        EXPECT_EQ (ZedudeZ1VoiceInspector::filterTargetHz (*voice, 0), 1500.0) << model;
        EXPECT_EQ (heldHz(), 1500.0) << model;

        // The same through the batch renderer.
        p.filterFrequency = 8000.0;
        voice->setModulatedParameters (p);
        std::vector<float> left (block), right (block);
        ZedudeZ1Voice::renderBatch (voice.get(), 1, left.data(), right.data(), block);
        EXPECT_EQ (heldHz(), 1000.0) << model;
    }
}

TEST (VoiceControlStretch, EnvelopeCutoffFollowsOnlyWithAnAmount)
{
    // The envelope-moved cutoff, as the voice computes it per sample, against
    // the law written out: cutoff x 2^(amount / 100 x 6 x envelope), capped.
    struct Case
    {
        double cutoff;
        double amount;
        float envelope;
        double expected;
    };
    const double ceiling = vornith::dsp::tembra_v2::Ladder::cutoffCeiling (48000.0);
    const Case cases[] {
        { 1000.0, 0.0, 0.7f, 1000.0 },
        { 1000.0, 50.0, 1.0f, 8000.0 },
        { 1000.0, -50.0, 1.0f, 125.0 },
        { 1000.0, 100.0, 0.5f, 8000.0 },
        { 5000.0, 100.0, 1.0f, ceiling },
        { 100.0, -100.0, 1.0f, 20.0 },
        { 1000.0, 40.0, 2.0f, 1000.0 * std::exp2 (2.4) },      // envelope capped at 1
        { std::nan (""), 0.0, 0.5f, 1000.0 },                    // unusable cutoff: the default
        { 1000.0, std::nan (""), 1.0f, 1000.0 },                 // unusable amount: none
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ZedudeZ1Voice::filterEnvelopeTargetHz (c.cutoff, c.amount, c.envelope, 48000.0), c.expected)
            << c.cutoff << " " << c.amount << " " << c.envelope;
}

TEST (VoiceControlStretch, LightSubstitutesTakeSettingsChangedAfterTheyHaveSettled)
{
    // Once a light-CPU substitute's input stage has reached its targets and
    // its filter holds its request, neither is touched again; a later change
    // of its settings must still be heard.
    struct Case
    {
        const char* name;
        std::function<void (ZedudeZ1Parameters&)> route;
        std::function<void (ZedudeZ1Parameters&)> change;
    };
    const Case cases[] {
        { "ladder substitute drive", [] (ZedudeZ1Parameters&) {},
          [] (ZedudeZ1Parameters& p) { p.filterDrive = 18.0; } },
        { "Polivoks substitute resonance", [] (ZedudeZ1Parameters& p) { p.filterModel = 2; },
          [] (ZedudeZ1Parameters& p) { p.filterResonance = 0.9; } },
        { "utility filter resonance",
          [] (ZedudeZ1Parameters& p) { p.oscillatorFilterC[0] = true; p.filter3Mode = 1; p.filter3Frequency = 800.0; },
          [] (ZedudeZ1Parameters& p) { p.filter3Resonance = 0.9; } },
    };
    for (const auto& c : cases)
    {
        auto p = sawPatch();
        c.route (p);
        auto changed = p;
        c.change (changed);
        auto kept = makeVoice (p, 0, 5);
        auto moved = makeVoice (p, 0, 5);
        for (auto* voice : { kept.get(), moved.get() })
        {
            ASSERT_TRUE (voice->setLightCpuModeIfIdle (true)) << c.name;
            voice->noteOn (52, 1.0f, 1);
            renderVoice (*voice, 16 * block); // well past every smoothing
        }
        kept->setModulatedParameters (p);
        moved->setModulatedParameters (changed);
        const auto a = renderVoice (*kept, 4 * block);
        const auto b = renderVoice (*moved, 4 * block);
        double largest = 0.0;
        for (std::size_t i = 2 * block; i < a.size(); ++i)
            largest = std::max (largest, (double) std::abs (a.left[i] - b.left[i]));
        EXPECT_GT (largest, 1.0e-3) << c.name;
    }
}
