// The exact output bits of the reference patches (the ones the engine is
// benchmarked with) and of a varied eight-voice set. Speed work on the
// oscillators, filters and batch renderer must leave every sample as it was:
// any change to these sums is a change to the sound and needs a reason.

#include "Fnv1a.h"
#include "VoiceReferencePatches.h"
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using namespace quarmelo::test::voice;

namespace
{
using VoiceSet = std::array<ZedudeZ1Voice, 8>;

// The order matters: an unprepared voice ignores notes, and light mode must be set before noteOn
// because a sounding voice refuses the switch. The seeds are fixed, so random parts repeat exactly
// from run to run.
std::unique_ptr<VoiceSet> heldSet (const ZedudeZ1Parameters& patch, bool lightCpu)
{
    using namespace quarmelo::reference;
    auto set = std::make_unique<VoiceSet>();
    for (std::size_t v = 0; v < 8; ++v)
    {
        auto& voice = (*set)[v];
        // A fatal ASSERT returns without a value, which doesn't compile in a function that returns
        // one, hence EXPECT.
        EXPECT_TRUE (voice.prepare (sampleRate, blockSize, v, 0x5EEDull + v));
        voice.setParameters (patch);
        voice.setLightCpuModeIfIdle (lightCpu);
        voice.noteOn (heldNotes[v], 0.8f, v + 1);
    }
    return set;
}

// With the 30 release blocks this makes 150 per checksum. Changing either count changes all the
// expected sums of the reference patches.
constexpr std::size_t heldBlocks = 120;
constexpr std::size_t releaseBlocks = 30;

/** Held notes as the benchmark plays them (parameters handed over every
    block), then every note released. */
std::uint64_t batchChecksum (const ZedudeZ1Parameters& patch, bool lightCpu)
{
    auto set = heldSet (patch, lightCpu);
    std::vector<float> left (block), right (block);
    quarmelo::test::Fnv1a64 sum;
    for (std::size_t b = 0; b < heldBlocks + releaseBlocks; ++b)
    {
        // The release comes before this block's render, so block 120 is the first to carry release
        // tails.
        if (b == heldBlocks)
            for (auto& voice : *set)
                voice.noteOff();
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : *set)
            voice.setModulatedParameters (patch);
        ZedudeZ1Voice::renderBatch (set->data(), set->size(), left.data(), right.data(), block);
        // The order is part of the expected value: the whole left block, then the whole right one.
        sum.addSamples (left.data(), block);
        sum.addSamples (right.data(), block);
    }
    return sum.hash;
}

/** The same notes, each voice through its own single-voice entry. */
std::uint64_t oneByOneChecksum (const ZedudeZ1Parameters& patch, bool lightCpu)
{
    // Each voice is hashed by itself, 16 channel blocks per round instead of the batch's 2. The
    // two sums differ even when both paths make the same sound, so each case needs two expected
    // numbers.
    auto set = heldSet (patch, lightCpu);
    std::vector<float> left (block), right (block);
    quarmelo::test::Fnv1a64 sum;
    for (std::size_t b = 0; b < heldBlocks + releaseBlocks; ++b)
        for (auto& voice : *set)
        {
            if (b == heldBlocks)
                voice.noteOff();
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            voice.setModulatedParameters (patch);
            voice.render (left.data(), right.data(), block);
            sum.addSamples (left.data(), block);
            sum.addSamples (right.data(), block);
        }
    return sum.hash;
}

/** Eight different voices: every oscillator family the rows offer, vintage
    and Polivoks models, a light-CPU voice, three effect groups, and events
    (release, steal, model change, legato) between blocks. */
ZedudeZ1Parameters variedPatchFor (std::size_t v)
{
    ZedudeZ1Parameters p;
    // The type runs 1, 2, 3, 4 and then repeats over the eight voices. Fields left out keep the
    // struct's defaults.
    p.rows[0] = { .type = (std::int32_t) (1 + v % 4), .fineCents = -7.0, .pan = -0.4, .copies = 4, .unison = 0.5,
                  .spread = 12.0, .level = 0.8 };
    // Voices 0, 3 and 6 get row mode 1, with wavetables 0, 3 and 6.
    p.rows[1] = { .type = 2, .octave = -1, .pan = 0.3, .copies = 3, .unison = 0.4, .spread = 8.0, .level = 0.6,
                  .rowMode = v % 3 == 0 ? 1 : 0, .wavetable = (std::int32_t) v % 10, .wavetablePosition = 0.3f };
    // Types 5 to 7 complete the range begun in row 0, and the copies go from 1 to 8. Voice 3 has
    // level 0, so the sum also covers a silent row.
    p.rows[2] = { .type = (std::int32_t) (5 + v % 3), .octave = 1, .semitone = 7.0, .fineCents = 3.0,
                  .copies = (std::int32_t) (1 + v % 8), .unison = 0.3, .spread = 20.0, .level = v == 3 ? 0.0 : 0.5 };
    p.drift = v % 2 == 0 ? 0.4 : 0.0;
    p.filterFrequency = 700.0 + 200.0 * (double) v;
    p.filterResonance = 0.5;
    p.filterEnvAmount = 30.0;
    // Voices 1 and 5 start with model 1 while the even voices have a vintage filter 2, so one
    // batch mixes voices that need different filter code.
    p.filterModel = v % 4 == 1 ? 1 : 0;
    p.filter2Vintage = v % 2 == 0;
    p.filter2Frequency = 2500.0;
    p.filter2Resonance = 0.3;
    p.filter3Mode = (std::int32_t) (v % 6);
    p.filter3Frequency = 300.0;
    p.oscillatorFilterB = { 0, 1, 0 };
    p.oscillatorFilterC = { false, false, v % 2 == 1 };
    p.ampEnvelope = { 0.002f, 0.05f, 0.6f, 0.02f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.01f, 0.1f, 0.3f, 0.05f, 0.0f, 0.0f, 0.0f };
    return p;
}

std::uint64_t variedChecksum()
{
    auto set = std::make_unique<VoiceSet>();
    for (std::size_t v = 0; v < 8; ++v)
    {
        auto& voice = (*set)[v];
        EXPECT_TRUE (voice.prepare (rate, block, v, 1000 + v));
        voice.setParameters (variedPatchFor (v));
        voice.configureEffectGroups ({ 0, 1, 2 }, 3);
        if (v == 5)
            voice.setLightCpuModeIfIdle (true);
        voice.noteOn (40 + 5 * (int) v, 0.5f + 0.05f * (float) v, v + 1);
    }

    std::array<std::vector<float>, 3> lefts, rights;
    for (std::size_t g = 0; g < 3; ++g)
        lefts[g].assign (block, 0.0f), rights[g].assign (block, 0.0f);
    quarmelo::test::Fnv1a64 sum;
    for (std::size_t b = 0; b < 60; ++b)
    {
        // Events fall between blocks at fixed indices, so they repeat exactly. From here the batch
        // holds a released, a restarted and several held voices at once.
        if (b == 10)
        {
            (*set)[2].noteOff();
            (*set)[6].stealRestart (77, 80, 0.9f, 50);
        }
        if (b == 20)
        {
            // auto makes a copy, so the voice's own record stays as it is until the edited one is
            // handed over. Model 2 then reaches a sounding voice that began with model 0.
            auto p = (*set)[0].getParameters();
            p.filterModel = 2;
            p.oscillatorFilterC = { true, false, false };
            (*set)[0].setModulatedParameters (p);
            (*set)[4].monoLegatoTransfer (55, 0.3f, 51);
            (*set)[1].setPitchBendSemitones (2.0f);
        }
        // Twenty blocks remain for the release. Voice 2 gets its second noteOff here, thirty
        // blocks after the first.
        if (b == 40)
            for (auto& voice : *set)
                voice.noteOff();
        for (std::size_t g = 0; g < 3; ++g)
        {
            std::fill (lefts[g].begin(), lefts[g].end(), 0.0f);
            std::fill (rights[g].begin(), rights[g].end(), 0.0f);
        }
        ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), set->size(),
                                                { lefts[0].data(), lefts[1].data(), lefts[2].data() },
                                                { rights[0].data(), rights[1].data(), rights[2].data() }, block);
        // Hashing each group's pair separately means that sound landing in the wrong group changes
        // the sum, even if the total mix stays the same.
        for (std::size_t g = 0; g < 3; ++g)
        {
            sum.addSamples (lefts[g].data(), block);
            sum.addSamples (rights[g].data(), block);
        }
    }
    return sum.hash;
}

/** Held notes that start with one copy per row; half way the rows spread to
    eight copies, so copies that kept only their timing while silent join in
    and are heard from where that timing put them. */
std::uint64_t joiningCopiesChecksum()
{
    using namespace quarmelo::reference;
    ZedudeZ1Parameters patch = matchedHeavyPatch();
    patch.rows[2].type = 2;
    for (auto& row : patch.rows)
        row.copies = 1;
    // The rows must be down to one copy before this call, because it starts the notes.
    auto set = heldSet (patch, false);
    std::vector<float> left (block), right (block);
    quarmelo::test::Fnv1a64 sum;
    for (std::size_t b = 0; b < 80; ++b)
    {
        // The change goes in through the ordinary hand-over below, so all voices get it before
        // block 40 is rendered. Seven copies per row have been silent for 40 blocks by then.
        if (b == 40)
            for (auto& row : patch.rows)
                row.copies = 8;
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : *set)
            voice.setModulatedParameters (patch);
        ZedudeZ1Voice::renderBatch (set->data(), set->size(), left.data(), right.data(), block);
        sum.addSamples (left.data(), block);
        sum.addSamples (right.data(), block);
    }
    return sum.hash;
}

// If just one of the two sums changes, look at what the batch and the single-voice entry do
// differently; if both change, look at the code they share.
struct ReferenceCase
{
    const char* name;
    ZedudeZ1Parameters (*patch)();
    bool lightCpu;
    std::uint64_t batch;
    std::uint64_t oneByOne;
};
} // namespace

TEST (VoiceOutputChecksum, ReferencePatchesRenderTheSameBits)
{
    using namespace quarmelo::reference;
    // The last two rows use the same patch and differ in light mode alone.
    const ReferenceCase cases[] = {
        { "simple", simplePatch, false, 6315760347427369549ull, 14003221234441754069ull },
        { "matched heavy", matchedHeavyPatch, false, 14371269108632602673ull, 16451902922702852621ull },
        { "worst", worstPatch, false, 1688615618634975620ull, 4076598527953199548ull },
        { "worst, light CPU", worstPatch, true, 9918488650017164896ull, 2994721760318322912ull },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto patch = c.patch();
        EXPECT_EQ (batchChecksum (patch, c.lightCpu), c.batch);
        EXPECT_EQ (oneByOneChecksum (patch, c.lightCpu), c.oneByOne);
    }
}

TEST (VoiceOutputChecksum, VariedVoicesInThreeGroupsRenderTheSameBits)
{
    EXPECT_EQ (variedChecksum(), 16363367347957329917ull);
}

TEST (VoiceOutputChecksum, SilentCopiesJoinInStep)
{
    // A copy that joined at a restarted phase would give another sum, even with the right level
    // and pitch.
    EXPECT_EQ (joiningCopiesChecksum(), 15700153040698275073ull);
}
