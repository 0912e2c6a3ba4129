/*
 * Checks that rendering voices in a batch gives the sound of the same voices rendered separately,
 * from whole voices down to the filter lists they share. The voice tests build two identical sets,
 * apply the same events to both between blocks, and compare the buses that each set fills. Other
 * tests cover unused groups, refused calls and the clamping of group settings. The last two run
 * single filters beside the shared ones and demand exact equality, so their references must repeat
 * the same operations in the same order.
 */
#include "VoiceTestSupport.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace quarmelo::test::voice;
using vornith::dsp::LadderVintage;
using vornith::dsp::RoutedFilterBank;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
using VoiceSet = std::array<ZedudeZ1Voice, 8>;

/** A patch per voice that exercises everything the batch shares: unison,
    drift, panned (stereo) rows, all three paths, a Polivoks filter on some
    voices and light-CPU mode on one. */
ZedudeZ1Parameters patchFor (std::size_t v)
{
    // The index v spreads the variants over the set: row mode 1 on voices 0, 3 and 6, filter model
    // 1 on voices 1 and 5, the filter 2 vintage flag on even voices and the third filter C flag on
    // odd ones. Neighbouring voices therefore differ in the work they bring to one batch.
    ZedudeZ1Parameters p;
    p.rows[0] = { .type = 1, .fineCents = -7.0, .pan = -0.4, .copies = 4, .unison = 0.5, .spread = 12.0, .level = 0.8 };
    p.rows[1] = { .type = 2, .octave = -1, .pan = 0.3, .copies = 3, .unison = 0.4, .spread = 8.0, .level = 0.6,
                  .rowMode = v % 3 == 0 ? 1 : 0, .wavetable = (std::int32_t) v % 10, .wavetablePosition = 0.3f };
    p.rows[2] = { .type = 7, .octave = 1, .semitone = 7.0, .fineCents = 3.0, .level = 0.5 };
    p.drift = 0.4;
    p.filterFrequency = 700.0 + 200.0 * (double) v;
    p.filterResonance = 0.5;
    p.filterEnvAmount = 30.0;
    p.filterModel = v % 4 == 1 ? 1 : 0;
    p.filter2Vintage = v % 2 == 0;
    p.filter2Frequency = 2500.0;
    p.filter2Resonance = 0.3;
    p.filter3Mode = 5;
    p.filter3Frequency = 300.0;
    p.oscillatorFilterB = { 0, 1, 0 };
    p.oscillatorFilterC = { false, false, v % 2 == 1 };
    p.ampEnvelope = { 0.002f, 0.05f, 0.6f, 0.02f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.01f, 0.1f, 0.3f, 0.05f, 0.0f, 0.0f, 0.0f };
    return p;
}

// Builds eight sounding voices. Everything depends only on v and the group count, including the
// number 1000 + v given to prepare, so two calls give sets that can be compared sample by sample.
std::unique_ptr<VoiceSet> makeSet (std::size_t groups)
{
    auto set = std::make_unique<VoiceSet>();
    for (std::size_t v = 0; v < 8; ++v)
    {
        auto& voice = (*set)[v];
        EXPECT_TRUE (voice.prepare (rate, block, v, 1000 + v));
        voice.setParameters (patchFor (v));
        // Rows go to groups 0, 1 and 2 when there are three groups, to 0, 1 and 0 when there are
        // two, and all to 0 when there is one.
        voice.configureEffectGroups ({ 0, (std::uint8_t) (groups > 1 ? 1 : 0), (std::uint8_t) (groups > 2 ? 2 : 0) }, groups);
        // Has to come before noteOn, because the mode is only taken while the voice is idle.
        if (v == 5)
            voice.setLightCpuModeIfIdle (true);
        voice.noteOn (40 + 5 * (int) v, 0.5f + 0.05f * (float) v, v + 1);
    }
    return set;
}

/** Events between blocks, the same for both sets: releases, a steal, a model
    change and a legato transfer. */
void applyEvents (VoiceSet& set, std::size_t blockIndex)
{
    if (blockIndex == 3)
    {
        set[2].noteOff();
        set[6].stealRestart (77, 80, 0.9f, 50);
    }
    if (blockIndex == 5)
    {
        // Starts from the voice's current parameters, so only the filter model and the filter C
        // routing change under the sounding note.
        auto p = set[0].getParameters();
        p.filterModel = 2;
        p.oscillatorFilterC = { true, false, false };
        set[0].setModulatedParameters (p);
        set[4].monoLegatoTransfer (55, 0.3f, 51);
    }
    // With 12 blocks in the test, this leaves blocks 8 to 11 for the releases to fade out before
    // the voices are checked for having ended.
    if (blockIndex == 8)
        for (auto& voice : set)
            voice.noteOff();
}

// Three stereo buses of n samples, zeroed at the start so that a bus nobody writes to reads as
// silence. The pointers handed out stay valid only while the object lives.
struct Buses
{
    std::array<std::vector<float>, 3> left;
    std::array<std::vector<float>, 3> right;

    explicit Buses (std::size_t n)
    {
        for (std::size_t g = 0; g < 3; ++g)
            left[g].assign (n, 0.0f), right[g].assign (n, 0.0f);
    }

    std::array<float*, 3> lefts (std::size_t offset, std::size_t groups)
    {
        // Buses beyond the group count are passed as null, so a render that touched an unused
        // group would not go unnoticed.
        return { left[0].data() + offset, groups > 1 ? left[1].data() + offset : nullptr,
                 groups > 2 ? left[2].data() + offset : nullptr };
    }
    std::array<float*, 3> rights (std::size_t offset, std::size_t groups)
    {
        return { right[0].data() + offset, groups > 1 ? right[1].data() + offset : nullptr,
                 groups > 2 ? right[2].data() + offset : nullptr };
    }
};
} // namespace

// Runs both sets through the same 12 blocks for one, two and three groups, then compares the full
// length of each bus in use.
TEST (VoiceBatch, EightVoicesTogetherEqualTheVoicesRenderedOneByOne)
{
    constexpr std::size_t blocks = 12;
    constexpr std::size_t n = blocks * block;
    for (const std::size_t groups : { 1u, 2u, 3u })
    {
        auto together = makeSet (groups);
        auto alone = makeSet (groups);
        Buses batch (n), single (n);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            applyEvents (*together, b);
            applyEvents (*alone, b);
            const std::size_t offset = b * block;
            // A single group goes through the plain stereo batch call, so both batch entry points
            // are held against the same voice-by-voice reference.
            if (groups == 1)
                ZedudeZ1Voice::renderBatch (together->data(), 8, batch.left[0].data() + offset,
                                            batch.right[0].data() + offset, block);
            else
                ZedudeZ1Voice::renderEffectGroupsBatch (together->data(), 8, batch.lefts (offset, groups),
                                                        batch.rights (offset, groups), block);
            for (auto& voice : *alone)
                voice.renderEffectGroups (single.lefts (offset, groups), single.rights (offset, groups), block);
        }

        double largestDifference = 0.0;
        double loudest = 0.0;
        for (std::size_t g = 0; g < groups; ++g)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                // Takes the largest gap over both sides and all groups in use, so one bad sample
                // in one bus is enough to fail.
                largestDifference = std::max ({ largestDifference, (double) std::abs (batch.left[g][i] - single.left[g][i]),
                                                (double) std::abs (batch.right[g][i] - single.right[g][i]) });
                loudest = std::max (loudest, (double) std::abs (single.left[g][i]));
            }
            // Two silent outputs would match as well, so each group must also be shown to carry
            // sound.
            EXPECT_GT (peak (batch.left[g]), 0.01) << "group " << g << " of " << groups << " carries sound";
        }
        // The tolerance is one millionth of the loudest reference sample, but never less than
        // 1.0e-6, so quiet output does not tighten it.
        EXPECT_LE (largestDifference, 1.0e-6 * std::max (loudest, 1.0)) << groups << " groups";
        EXPECT_NE (batch.left[0], batch.right[0]) << "panned rows are stereo";
        for (auto& voice : *together)
            EXPECT_FALSE (voice.isNoteActive()) << "every note released and ended";
    }
}

TEST (VoiceBatch, SingleGroupLeavesTheBanksAloneAndOtherGroupsSilentWhenUnused)
{
    auto set = makeSet (2);
    // Keeps two groups but sends all rows to group 0, so group 1 exists with nothing feeding it
    // and must stay at exactly 0.0.
    for (auto& voice : *set)
        voice.configureEffectGroups ({ 0, 0, 0 }, 2);
    Buses buses (block);
    ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), 8, buses.lefts (0, 2), buses.rights (0, 2), block);
    EXPECT_GT (peak (buses.left[0]), 0.01);
    EXPECT_EQ (peak (buses.left[1]), 0.0);
    EXPECT_EQ (peak (buses.right[1]), 0.0);
}

TEST (VoiceBatch, BadBatchCallsRenderNothing)
{
    auto set = makeSet (2);
    // One sample longer than a block, so the oversized call further down still has valid memory
    // behind its pointers.
    Buses buses (block + 1);
    ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), 0, buses.lefts (0, 2), buses.rights (0, 2), block);
    // The set holds eight voices, so a count of 9 must be refused before a ninth voice is read.
    ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), 9, buses.lefts (0, 2), buses.rights (0, 2), block);
    ZedudeZ1Voice::renderEffectGroupsBatch (nullptr, 8, buses.lefts (0, 2), buses.rights (0, 2), block);
    ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), 8, buses.lefts (0, 2), buses.rights (0, 2), block + 1);
    auto missing = buses.lefts (0, 2);
    missing[0] = nullptr;
    ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), 8, missing, buses.rights (0, 2), block);
    // Two groups configured but the third bus asked for by no voice: still fine; a
    // voice with three groups and only two buses is refused.
    (*set)[3].configureEffectGroups ({ 0, 1, 2 }, 3);
    // One voice that does not fit refuses the whole call, so the seven others stay silent too.
    ZedudeZ1Voice::renderEffectGroupsBatch (set->data(), 8, buses.lefts (0, 2), buses.rights (0, 2), block);
    // The buses are never cleared between the calls, so this one check at the end covers all of
    // them.
    for (std::size_t g = 0; g < 2; ++g)
        EXPECT_EQ (peak (buses.left[g]), 0.0);
}

TEST (VoiceBatch, ConfigureEffectGroupsClampsCountAndRowGroups)
{
    auto voice = makeVoice (sinePatch());
    // A count of 0 is raised to 1, and rows that asked for groups 2 and 1 then fall back to group
    // 0.
    voice->configureEffectGroups ({ 2, 2, 1 }, 0);
    EXPECT_EQ (ZedudeZ1VoiceInspector::groupCount (*voice), 1u);
    EXPECT_EQ (ZedudeZ1VoiceInspector::sourceGroup (*voice, 0), 0);
    // With two groups the highest index is 1, so the request for group 2 becomes 1. Below, a count
    // of 7 is cut to 3 and the same request is kept.
    voice->configureEffectGroups ({ 0, 2, 1 }, 2);
    EXPECT_EQ (ZedudeZ1VoiceInspector::groupCount (*voice), 2u);
    EXPECT_EQ (ZedudeZ1VoiceInspector::sourceGroup (*voice, 1), 1);
    EXPECT_EQ (ZedudeZ1VoiceInspector::sourceGroup (*voice, 2), 1);
    voice->configureEffectGroups ({ 0, 2, 1 }, 7);
    EXPECT_EQ (ZedudeZ1VoiceInspector::groupCount (*voice), 3u);
    EXPECT_EQ (ZedudeZ1VoiceInspector::sourceGroup (*voice, 1), 2);
}

TEST (VoiceBatch, ChunksOfTheSharedListPairLanesByPosition)
{
    // Three entries: one two-lane call (entries 0 and 1) and entry 2 alone. The
    // results must equal each ladder run on its own.
    std::array<LadderVintage, 3> shared, reference;
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (auto* ladder : { &shared[i], &reference[i] })
        {
            ASSERT_TRUE (ladder->prepare (rate));
            // The first setting differs per ladder, 500, 1200 and 1900, so results swapped between
            // lanes would not match their references.
            ASSERT_TRUE (ladder->setParameters ({ 500.0 + 700.0 * (double) i, 0.6, 3.0 }));
            ladder->reset();
        }
    }
    RoutedFilterBank::StereoBatch<LadderVintage> list;
    for (int s = 0; s < 400; ++s)
    {
        // The list is refilled for each sample, while the filter state stays in the ladders it
        // points to.
        list.count = 0;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ (list.append (&shared[i], std::sin (0.01 * s * (double) (i + 1))), i + 1);
        ASSERT_TRUE (list.render());
        EXPECT_EQ (list.output[0], 0.0);
        for (std::size_t i = 0; i < 3; ++i)
            ASSERT_EQ (list.output[i + 1], reference[i].processSample (std::sin (0.01 * s * (double) (i + 1)))) << s;
    }
}

TEST (VoiceBatch, MirroredPairSplitsExactlyWhenItsInputsDiffer)
{
    // A bank path fed the same input on both sides runs one ladder and one
    // Polivoks; the moment the inputs differ the right side continues from the
    // left side's state. Reference: both sides always run on their own.
    std::array<RoutedFilterBank, 1> bank;
    ASSERT_TRUE (bank[0].prepare (rate, vornith::dsp::polivoks::InternalRateFactor::x4));
    std::array<LadderVintage, 2> ladder;
    std::array<vornith::dsp::polivoks::Filter, 2> polivoks;
    const vornith::dsp::tembra_v2::LadderParameters ladderSettings { 1200.0, 0.5, 6.0 };
    const vornith::dsp::polivoks::Parameters polivoksSettings { 900.0, 0.4, 2.0, 0 };
    for (std::size_t c = 0; c < 2; ++c)
    {
        ASSERT_TRUE (ladder[c].prepare (rate));
        ASSERT_TRUE (ladder[c].setParameters (ladderSettings));
        ladder[c].reset();
        ASSERT_TRUE (polivoks[c].prepare (rate, vornith::dsp::polivoks::InternalRateFactor::x4));
        ASSERT_TRUE (polivoks[c].setParameters (polivoksSettings));
        polivoks[c].reset();
    }

    RoutedFilterBank::GroupInputs inLeft {}, inRight {};
    RoutedFilterBank::GroupPathFlags used {};
    used[0][0] = true;
    // With w = 0.25 the ladder counts for 0.75 and the Polivoks for 0.25 * 2.0329 = 0.508225 of
    // the sum.
    const double w = 0.25; // both families run, as during a model cross-fade
    RoutedFilterBank::Batch batch;
    RoutedFilterBank::Frame frame;
    for (int s = 0; s < 600; ++s)
    {
        const double x = 0.6 * std::sin (0.02 * s);
        inLeft[0][0] = x;
        // Both sides are equal for 300 samples, then the right one gets its own signal. The right
        // reference filters have heard the same input as the left until then, so exact equality
        // from sample 300 on shows that the state was carried over.
        inRight[0][0] = s < 300 ? x : 0.5 * x + 0.1;
        // The order within a sample is fixed: clear the lists, gather the inputs, render the
        // filters, then mix their outputs through the frame that gather filled.
        batch.clear();
        ASSERT_TRUE (RoutedFilterBank::gather (bank, 1, inLeft, inRight, used, { ladderSettings, ladderSettings },
                                               { polivoksSettings, polivoksSettings }, { false, false }, { w, 0.0 },
                                               batch, frame));
        ASSERT_TRUE (batch.render());
        std::array<double, 3> outLeft {}, outRight {};
        RoutedFilterBank::mix (bank, 1, inLeft, inRight, used, {}, { w, 0.0 }, 2.0329, batch, frame, outLeft, outRight);

        EXPECT_EQ (bank[0].pairState[0], s < 300 ? RoutedFilterBank::mirrored : RoutedFilterBank::split) << s;
        // One ladder entry while the pair is mirrored, two once it is split, which shows that the
        // saving really takes place.
        EXPECT_EQ (batch.ladders.count, s < 300 ? 1u : 2u);
        // The grouping of the factors matters: the comparison is exact, and multiplying in another
        // order could round differently.
        const double refLeft = ladder[0].processSample (inLeft[0][0]) * (1.0 - w)
                             + polivoks[0].processSample (inLeft[0][0]) * (w * 2.0329);
        const double refRight = ladder[1].processSample (inRight[0][0]) * (1.0 - w)
                              + polivoks[1].processSample (inRight[0][0]) * (w * 2.0329);
        ASSERT_EQ (outLeft[0], refLeft) << s;
        ASSERT_EQ (outRight[0], refRight) << s;
    }
}
