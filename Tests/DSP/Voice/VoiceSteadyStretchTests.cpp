// While every playing voice is steady (controls at rest, inputs mixed ahead,
// the ladder alone with targets that hold), the batch steps the ladders through
// a whole stretch in one call. These tests hold that path to the
// sample-by-sample one: the same voices rendered one sample per call, which
// is never long enough for a steady stretch, must give the same bits, across
// the changes that end a steady stretch part way through a block.

#include "VoiceTestSupport.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace quarmelo::test::voice;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
constexpr std::size_t voiceCount = 4;
constexpr std::array<int, voiceCount> notes { 45, 52, 57, 64 };

/** A saw through a resonant ladder; the filter envelope does not move the
    cutoff, so sustain and release are both steady. */
ZedudeZ1Parameters steadyPatch()
{
    ZedudeZ1Parameters p = sawThroughLadder (1200.0, 0.5);
    p.filterEnvAmount = 0.0;
    p.ampEnvelope = { 0.002f, 0.01f, 0.7f, 0.03f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.002f, 0.02f, 0.5f, 0.02f, 0.0f, 0.0f, 0.0f };
    return p;
}

using Voices = std::array<ZedudeZ1Voice, voiceCount>;

/** Something done to the voices (or to the record they are handed) before
    the sample `at`. */
struct Event
{
    std::size_t at;
    std::function<void (Voices&, ZedudeZ1Parameters&)> apply;
};

struct Rendering
{
    Stereo out;
    std::array<std::uint64_t, voiceCount> steady {};
    // Where each voice's note had ended: the end of the call after which it
    // was first found silent (the whole length if it never was).
    std::array<std::size_t, voiceCount> endedBy {};
    // Each call's first sample and the voices' steady counts after it.
    std::vector<std::pair<std::size_t, std::array<std::uint64_t, voiceCount>>> calls;
};

/** Renders `total` samples of the voices through the batch, `callSize`
    samples per call (calls are cut at events), handing the record over before
    every call as the processor does. */
Rendering play (const ZedudeZ1Parameters& patch, const std::vector<Event>& events, std::size_t total, std::size_t callSize)
{
    Rendering run;
    auto voices = std::make_unique<Voices>();
    for (std::size_t v = 0; v < voiceCount; ++v)
    {
        auto& voice = (*voices)[v];
        if (! voice.prepare (rate, block, v, 0x5EEDull + v))
            return run;
        voice.setParameters (patch);
        voice.noteOn (notes[v], 0.8f, v + 1);
    }

    ZedudeZ1Parameters record = patch;
    run.out = { std::vector<float> (total, 0.0f), std::vector<float> (total, 0.0f) };
    run.endedBy.fill (total);
    std::size_t next = 0;
    for (std::size_t s = 0; s < total;)
    {
        for (; next < events.size() && events[next].at == s; ++next)
            events[next].apply (*voices, record);
        std::size_t n = std::min (callSize, total - s);
        if (next < events.size())
            n = std::min (n, events[next].at - s);
        for (auto& voice : *voices)
            voice.setModulatedParameters (record);
        ZedudeZ1Voice::renderBatch (voices->data(), voiceCount, run.out.left.data() + s, run.out.right.data() + s, n);
        std::array<std::uint64_t, voiceCount> counts {};
        for (std::size_t v = 0; v < voiceCount; ++v)
            counts[v] = ZedudeZ1VoiceInspector::steadySamples ((*voices)[v]);
        run.calls.emplace_back (s, counts);
        s += n;
        for (std::size_t v = 0; v < voiceCount; ++v)
            if (! (*voices)[v].isNoteActive() && run.endedBy[v] == total)
                run.endedBy[v] = s;
    }
    for (std::size_t v = 0; v < voiceCount; ++v)
        run.steady[v] = ZedudeZ1VoiceInspector::steadySamples ((*voices)[v]);
    return run;
}

bool sameBits (const Stereo& a, const Stereo& b)
{
    const auto same = [] (const std::vector<float>& x, const std::vector<float>& y)
    { return x.size() == y.size() && std::memcmp (x.data(), y.data(), x.size() * sizeof (float)) == 0; };
    return same (a.left, b.left) && same (a.right, b.right);
}

std::size_t firstDifference (const Stereo& a, const Stereo& b)
{
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a.left[i], &b.left[i], sizeof (float)) != 0
            || std::memcmp (&a.right[i], &b.right[i], sizeof (float)) != 0)
            return i;
    return std::min (a.size(), b.size());
}

std::uint64_t total (const std::array<std::uint64_t, voiceCount>& counts)
{
    std::uint64_t sum = 0;
    for (auto c : counts)
        sum += c;
    return sum;
}

Event noteOffAll (std::size_t at)
{
    return { at, [] (Voices& voices, ZedudeZ1Parameters&)
             {
                 for (auto& voice : voices)
                     voice.noteOff();
             } };
}

Event changeRecord (std::size_t at, std::function<void (ZedudeZ1Parameters&)> change)
{
    return { at, [change] (Voices&, ZedudeZ1Parameters& record) { change (record); } };
}

struct Case
{
    std::string name;
    ZedudeZ1Parameters patch;
    std::vector<Event> events;
    std::size_t length = 6000;
};

// Sustain is reached after about 12 ms (600 samples); the events fall inside
// the stretches of 256-sample calls.
std::vector<Case> interruptedStretches()
{
    const auto patch = steadyPatch();
    auto twoPaths = patch;
    twoPaths.rows[1].type = 1;
    twoPaths.rows[1].level = 0.5;
    twoPaths.rows[1].semitone = 7;
    twoPaths.oscillatorFilterB[1] = true;
    twoPaths.filter2Frequency = 2500.0;
    twoPaths.filter2Resonance = 0.3;
    auto following = patch;
    following.filterEnvAmount = 40.0;
    auto unison = patch;
    unison.rows[0].copies = 5;
    unison.rows[0].unison = 0.5;
    unison.rows[0].spread = 20.0;
    return {
        { "cutoff change", patch, { changeRecord (2000 + 37, [] (auto& p) { p.filterFrequency = 700.0; }) } },
        { "resonance and drive change", patch,
          { changeRecord (1800 + 5, [] (auto& p) { p.filterResonance = 0.8; p.filterDrive = 6.0; }) } },
        { "vintage switch", patch, { changeRecord (1500 + 70, [] (auto& p) { p.filterVintage = true; }) } },
        { "note-off", patch, { noteOffAll (2300 + 21) } },
        { "steal of one voice", patch,
          { { 2100 + 45, [] (Voices& voices, ZedudeZ1Parameters&) { voices[2].stealRestart (99, 69, 0.9f, 20); } } } },
        { "new note on a releasing voice", patch,
          { noteOffAll (1500 + 3),
            { 1900 + 50, [] (Voices& voices, ZedudeZ1Parameters&) { voices[1].noteOn (60, 0.7f, 30); } } } },
        { "two ladder paths, cutoff change", twoPaths,
          { changeRecord (2400 + 99, [] (auto& p) { p.filter2Frequency = 900.0; }) } },
        // Filter 2 keeps running on silence while its only row is muted, and
        // takes the row again from where it was.
        { "two ladder paths, filter 2's row muted and back", twoPaths,
          { changeRecord (2000 + 17, [] (auto& p) { p.rows[1].level = 0.0; }),
            changeRecord (2600 + 40, [] (auto& p) { p.rows[1].level = 0.5; }),
            changeRecord (3300 + 9, [] (auto& p) { p.rows[1].level = 0.0; }) } },
        // The ladder's cutoff glide takes a while to come to rest on the
        // envelope's sustain level.
        { "envelope-following cutoff, release", following, { noteOffAll (20000 + 11) }, 22000 },
        // Which copies the mix reads is taken once a call while it cannot
        // change: fewer and then more copies must reach the mix again.
        { "unison copies dropped and added", unison,
          { changeRecord (1900 + 13, [] (auto& p) { p.rows[0].copies = 2; }),
            changeRecord (3500 + 29, [] (auto& p) { p.rows[0].copies = 7; }) },
          7000 },
    };
}
} // namespace

TEST (VoiceSteadyStretch, InterruptedStretchesRenderExactlyAsSampleBySample)
{
    for (const auto& c : interruptedStretches())
    {
        SCOPED_TRACE (c.name);
        const Rendering reference = play (c.patch, c.events, c.length, 1);
        const Rendering stretched = play (c.patch, c.events, c.length, block);
        ASSERT_EQ (reference.out.size(), c.length);
        EXPECT_EQ (total (reference.steady), 0u) << "one sample per call is never a steady stretch";
        EXPECT_GT (total (stretched.steady), 0u) << "the steady path must have run";
        EXPECT_TRUE (sameBits (reference.out, stretched.out))
            << "first difference at sample " << firstDifference (reference.out, stretched.out);
    }
}

TEST (VoiceSteadyStretch, HeldNotesRenderWholeCallsSteadyThroughSeveralLadderCalls)
{
    // A call's stretch is longer than one ladder call takes: once the
    // envelopes hold, each call still renders every sample steady, a ladder
    // call after another, and not one sample by sample.
    static_assert (block <= ZedudeZ1Voice::batchStretchSamples);
    static_assert (block > (std::size_t) vornith::dsp::tembra_v2::Ladder::maximumStretchLength);
    constexpr std::size_t calls = 12;
    const Rendering run = play (steadyPatch(), {}, calls * block, block);
    ASSERT_EQ (run.calls.size(), calls);
    for (std::size_t v = 0; v < voiceCount; ++v)
    {
        SCOPED_TRACE (v);
        EXPECT_EQ (run.calls[calls - 1].second[v] - run.calls[calls - 2].second[v], block);
    }
}

TEST (VoiceSteadyStretch, NoteEndingInsideASteadyStretchStopsOnTheSameSample)
{
    // Same envelopes, same start: every note ends on the same sample, part way
    // through a stretch of a 256-sample call, well after the release
    // (30 ms, 1440 samples) began. That call is then steady up to the end.
    const auto patch = steadyPatch();
    const std::size_t releaseAt = 3000;
    const std::vector<Event> events { noteOffAll (releaseAt),
                                      { 6000, [] (Voices& voices, ZedudeZ1Parameters&) { voices[0].noteOn (50, 0.9f, 40); } } };
    constexpr std::size_t length = 7000;
    const Rendering reference = play (patch, events, length, 1);
    const Rendering stretched = play (patch, events, length, block);

    EXPECT_TRUE (sameBits (reference.out, stretched.out))
        << "first difference at sample " << firstDifference (reference.out, stretched.out);
    for (std::size_t v = 0; v < voiceCount; ++v)
    {
        SCOPED_TRACE (v);
        // One sample per call: endedBy is one past the note's last sample.
        const std::size_t end = reference.endedBy[v];
        ASSERT_GE (end, releaseAt + 1440);
        ASSERT_LT (end, 6000u);
        std::size_t call = 0;
        while (call + 1 < stretched.calls.size() && stretched.calls[call + 1].first < end)
            ++call;
        const std::size_t callStart = stretched.calls[call].first;
        ASSERT_GT (call, 0u);
        ASSERT_GE ((end - callStart) % ZedudeZ1Voice::batchStretchSamples, 8u)
            << "the end must fall well inside a stretch for this test";
        const std::uint64_t before = stretched.calls[call - 1].second[v];
        const std::uint64_t after = stretched.calls[call].second[v];
        // Every sample of the call up to and including the last one was steady,
        // and not one more.
        EXPECT_EQ (after - before, end - callStart);
        EXPECT_EQ (stretched.endedBy[v], callStart + block);
    }
}

TEST (VoiceSteadyStretch, MixReadsTheCopiesEachCallFindsSounding)
{
    // The batch takes the number of copies its mix reads once a call; a
    // single voice's render counts them every frame. Copies dropped and added
    // between calls (each change gliding in, then steady) must sound the same
    // both ways: a count kept from an earlier call would drop copies.
    auto patch = steadyPatch();
    patch.rows[0].copies = 5;
    patch.rows[0].unison = 0.5;
    patch.rows[0].spread = 20.0;
    const std::vector<std::pair<std::size_t, std::int32_t>> copyChanges { { 8, 2 }, { 68, 7 }, { 128, 3 } };
    constexpr std::size_t blocks = 188;

    std::array<std::unique_ptr<ZedudeZ1Voice>, 2> voices;
    for (auto& voice : voices)
    {
        voice = std::make_unique<ZedudeZ1Voice>();
        ASSERT_TRUE (voice->prepare (rate, block, 0, 0x5EEDull));
        voice->setParameters (patch);
        voice->noteOn (notes[0], 0.8f, 1);
    }
    Stereo batched { std::vector<float> (blocks * block, 0.0f), std::vector<float> (blocks * block, 0.0f) };
    Stereo alone = batched;
    auto record = patch;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (const auto& [at, copies] : copyChanges)
            if (at == b)
                record.rows[0].copies = copies;
        for (auto& voice : voices)
            voice->setModulatedParameters (record);
        const std::size_t at = b * block;
        ZedudeZ1Voice::renderBatch (voices[0].get(), 1, batched.left.data() + at, batched.right.data() + at, block);
        voices[1]->render (alone.left.data() + at, alone.right.data() + at, block);
    }

    EXPECT_GT (ZedudeZ1VoiceInspector::steadySamples (*voices[0]), blocks * block / 4)
        << "the copies settle and run steady after each change";
    const double loudest = peak (alone.left);
    ASSERT_GT (loudest, 0.01);
    double largestDifference = 0.0;
    for (std::size_t i = 0; i < alone.size(); ++i)
        largestDifference = std::max ({ largestDifference, (double) std::abs (batched.left[i] - alone.left[i]),
                                        (double) std::abs (batched.right[i] - alone.right[i]) });
    EXPECT_LE (largestDifference, 1.0e-6 * loudest);
}
