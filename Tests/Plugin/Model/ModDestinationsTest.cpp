/*
 * Pins the table of modulation destinations and the list of source names against values written
 * out by hand. A sample of rows is compared column by column, while the other tests walk the whole
 * table for rules that hold across it: sane ranges, label order, target numbering, unique ids, and
 * which rows act per voice. Row numbers are used as fixed positions throughout, so inserting or
 * moving a row breaks several tests at once.
 */
#include "DSP/Modulation/ModDestinations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using vornith::dsp::mod::destinations;
using vornith::dsp::mod::modSourceNames;
using vornith::dsp::mod::ModulationDestination;
namespace kind = vornith::dsp::mod::scaleKind;

// A star in the id stands for the oscillator number, so such a row drives three targets instead of
// one.
bool isPattern (const ModulationDestination& row)
{
    return row.parameterId.find ('*') != std::string_view::npos;
}

// The destination choice of a ".dest" parameter, as the host lists it.
const std::vector<std::string> baseDestinationChoices {
    "CUTOFF", "RESONANCE", "DRIVE", "PITCH", "PAN", "AMP", "OSC DRIFT", "OSC1 LEVEL", "OSC2 LEVEL",
    "OSC3 LEVEL", "OSC1 FINE", "OSC2 FINE", "OSC3 FINE", "ENV AMT", "DELAY TIME", "DELAY FEEDBACK",
    "DELAY MIX", "DELAY DRIFT", "REVERB MIX", "REVERB DECAY", "REVERB DRIFT", "SAT DRIVE", "SAT TONE",
    "LOFI DRIFT", "LOFI MIX", "MOD RATE", "MOD DEPTH", "MOD MIX", "MOD TIME", "MOD FEEDBACK",
    "REVERB SIZE", "REVERB TONE", "REVERB DAMP", "REVERB PREDELAY", "SAT MIX", "SAT OUTPUT",
    "LOFI RATE", "LOFI SPREAD", "LOFI COLOR", "DELAY RATE", "DELAY COLOR", "FLUX DRIVE", "MASTER",
    "OSC1 PAN", "OSC2 PAN", "OSC3 PAN", "OSC1 UNISON", "OSC2 UNISON", "OSC3 UNISON", "OSC1 SPREAD",
    "OSC2 SPREAD", "OSC3 SPREAD", "DRIFT RATE", "GLIDE", "OSC1 GLIDE", "OSC2 GLIDE", "OSC3 GLIDE",
    "F2 CUTOFF", "F2 RES", "F2 DRIVE", "F2 ENV AMT",
};

// Choices 1..38 of a ".dest.modulator" layer (choice 0 is "Legacy route").
const std::vector<std::string> modulatorLayerChoices {
    "LFO 1 RATE", "LFO 1 DEPTH", "LFO 2 RATE", "LFO 2 DEPTH", "LFO 3 RATE", "LFO 3 DEPTH",
    "AMP ENV ATTACK", "AMP ENV DECAY", "AMP ENV SUSTAIN", "AMP ENV RELEASE",
    "FILTER ENV 1 ATTACK", "FILTER ENV 1 DECAY", "FILTER ENV 1 SUSTAIN", "FILTER ENV 1 RELEASE",
    "FILTER ENV 2 ATTACK", "FILTER ENV 2 DECAY", "FILTER ENV 2 SUSTAIN", "FILTER ENV 2 RELEASE",
    "FILTER ENV 3 ATTACK", "FILTER ENV 3 DECAY", "FILTER ENV 3 SUSTAIN", "FILTER ENV 3 RELEASE",
    "ENV1 ATTACK", "ENV1 DECAY", "ENV1 SUSTAIN", "ENV1 RELEASE",
    "ENV2 ATTACK", "ENV2 DECAY", "ENV2 SUSTAIN", "ENV2 RELEASE",
    "ARP FREE RATE", "OSC1 OCTAVE", "OSC2 OCTAVE", "OSC3 OCTAVE",
    "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4",
};

// A hand-written copy of one table row, kept apart from the table's own type so that both sides
// are stated independently.
struct ExpectedRow
{
    // Position in the destination table. The list below skips rows, for example from 6 to 8, so
    // the position can't be taken from the list.
    std::size_t index;
    const char* label;
    const char* parameterId;
    bool perVoice;
    // Written as a bare number from 0 to 4; 0 is the plain kind, as the envelope rows show.
    int scaleKind;
    // Compared for exact equality, so a value the table computes must round to the very same float
    // as the literal here.
    float span, minimum, maximum;
    // Unused entries are -1. Only rows with a star in their id fill all three.
    std::array<std::int64_t, 3> targets;
};

// Whole rows, every column, across the kinds, the voice and global halves and
// every layer.
const std::vector<ExpectedRow> expectedRows {
    {   0, "CUTOFF", "filter.frequency", true, 1, 4.0f, 20.0f, 20000.0f, { 0, -1, -1 } },
    {   1, "RESONANCE", "filter.resonance", true, 4, 0.5f, 0.0f, 1.0f, { 1, -1, -1 } },
    {   2, "DRIVE", "filter.drive", true, 0, 12.0f, -12.0f, 36.0f, { 2, -1, -1 } },
    {   3, "PITCH", "osc*.semitone", true, 2, 12.0f, -12.0f, 12.0f, { 3, 4, 5 } },
    {   4, "PAN", "osc*.pan", true, 0, 1.0f, -1.0f, 1.0f, { 6, 7, 8 } },
    {   5, "AMP", "osc*.level", true, 3, 1.0f, 0.0f, 1.2589254f, { 9, 10, 11 } },
    {   6, "OSC DRIFT", "engine.drift", true, 0, 0.5f, 0.0f, 1.0f, { 15, -1, -1 } },
    {   8, "OSC2 LEVEL", "osc2.level", true, 0, 0.5f, 0.0f, 1.2589254f, { 10, -1, -1 } },
    {  12, "OSC3 FINE", "osc3.fine", true, 0, 25.0f, -50.0f, 50.0f, { 14, -1, -1 } },
    {  13, "ENV AMT", "filter.env.amount", true, 0, 50.0f, -100.0f, 100.0f, { 16, -1, -1 } },
    {  14, "DELAY TIME", "delay.time", false, 1, 1.0f, 20.0f, 2000.0f, { 17, -1, -1 } },
    {  15, "DELAY FEEDBACK", "delay.feedback", false, 0, 30.0f, 0.0f, 90.0f, { 18, -1, -1 } },
    {  17, "DELAY DRIFT", "stability.drift", false, 0, 50.0f, 0.0f, 100.0f, { 20, -1, -1 } },
    {  19, "REVERB DECAY", "reverb.decay", false, 1, 1.0f, 0.2f, 20.0f, { 22, -1, -1 } },
    {  22, "SAT TONE", "sat.tone", false, 0, 50.0f, -100.0f, 100.0f, { 25, -1, -1 } },
    {  25, "MOD RATE", "mod.rate", false, 1, 1.0f, 0.05f, 50.0f, { 28, -1, -1 } },
    {  28, "MOD TIME", "mod.flux.time", false, 0, 25.0f, 0.0f, 100.0f, { 31, -1, -1 } },
    {  29, "MOD FEEDBACK", "mod.feedback", false, 0, 30.0f, -90.0f, 90.0f, { 32, -1, -1 } },
    {  31, "REVERB TONE", "reverb.tone", false, 1, 1.0f, 1000.0f, 20000.0f, { 34, -1, -1 } },
    {  32, "REVERB DAMP", "reverb.damp", false, 1, 1.0f, 1000.0f, 12000.0f, { 35, -1, -1 } },
    {  33, "REVERB PREDELAY", "reverb.predelay", false, 0, 50.0f, 0.0f, 250.0f, { 36, -1, -1 } },
    {  35, "SAT OUTPUT", "sat.output", false, 0, 6.0f, -24.0f, 12.0f, { 38, -1, -1 } },
    {  36, "LOFI RATE", "lofi.rate", false, 0, 25.0f, 15.0f, 100.0f, { 39, -1, -1 } },
    {  39, "DELAY RATE", "stability.rate", false, 0, 25.0f, 15.0f, 100.0f, { 42, -1, -1 } },
    {  41, "FLUX DRIVE", "mod.flux.drive", false, 0, 50.0f, 0.0f, 100.0f, { 44, -1, -1 } },
    {  42, "MASTER", "master.output", false, 3, 1.0f, 0.0f, 1.0f, { 45, -1, -1 } },
    {  43, "OSC1 PAN", "osc1.pan", true, 0, 1.0f, -1.0f, 1.0f, { 6, -1, -1 } },
    {  47, "OSC2 UNISON", "osc2.unison", true, 0, 0.5f, 0.0f, 1.0f, { 47, -1, -1 } },
    {  51, "OSC3 SPREAD", "osc3.spread", true, 0, 25.0f, 0.0f, 50.0f, { 51, -1, -1 } },
    {  52, "DRIFT RATE", "engine.drift.rate", true, 0, 0.5f, 0.0f, 1.0f, { 52, -1, -1 } },
    {  53, "GLIDE", "voice.glide", true, 0, 1.0f, 0.0f, 2.0f, { 53, -1, -1 } },
    {  54, "OSC1 GLIDE", "osc1.glide", true, 0, 2.0f, 0.0f, 2.0f, { 54, -1, -1 } },
    {  57, "F2 CUTOFF", "filter2.frequency", true, 1, 4.0f, 20.0f, 20000.0f, { 57, -1, -1 } },
    {  58, "F2 RES", "filter2.resonance", true, 4, 0.5f, 0.0f, 1.0f, { 58, -1, -1 } },
    {  60, "F2 ENV AMT", "filter2.env.amount", true, 0, 50.0f, -100.0f, 100.0f, { 60, -1, -1 } },
    {  61, "OSC1 WT POS", "osc1.wavetable.position", true, 0, 1.0f, 0.0f, 1.0f, { 61, -1, -1 } },
    {  63, "OSC3 WT POS", "osc3.wavetable.position", true, 0, 1.0f, 0.0f, 1.0f, { 63, -1, -1 } },
    {  64, "F3 CUTOFF", "filter3.frequency", true, 1, 4.0f, 20.0f, 20000.0f, { 64, -1, -1 } },
    {  65, "F3 RES", "filter3.resonance", true, 4, 0.5f, 0.0f, 1.0f, { 65, -1, -1 } },
    {  66, "F3 DRIVE", "filter3.drive", true, 0, 12.0f, 0.0f, 12.0f, { 66, -1, -1 } },
    {  67, "F3 ENV AMT", "filter3.env.amount", true, 0, 50.0f, -100.0f, 100.0f, { 67, -1, -1 } },
    {  68, "OSC1 SEMITONE", "osc1.semitone", true, 2, 12.0f, -12.0f, 12.0f, { 3, -1, -1 } },
    {  70, "OSC3 SEMITONE", "osc3.semitone", true, 2, 12.0f, -12.0f, 12.0f, { 5, -1, -1 } },
    {  71, "LFO 1 RATE", "lfo1.rate", false, 1, 4.0f, 0.02f, 20.0f, { 68, -1, -1 } },
    {  72, "LFO 1 DEPTH", "lfo1.depth", false, 0, 100.0f, 0.0f, 100.0f, { 69, -1, -1 } },
    {  76, "LFO 3 DEPTH", "lfo3.depth", false, 0, 100.0f, 0.0f, 100.0f, { 73, -1, -1 } },
    {  77, "AMP ENV ATTACK", "amp.attack", true, 0, 5.0f, 0.0f, 10.0f, { 74, -1, -1 } },
    {  79, "AMP ENV SUSTAIN", "amp.sustain", true, 0, 1.0f, 0.0f, 1.0f, { 76, -1, -1 } },
    {  84, "FILTER ENV 1 RELEASE", "filter.env.release", true, 0, 5.0f, 0.0f, 10.0f, { 81, -1, -1 } },
    {  86, "FILTER ENV 2 DECAY", "filter2.env.decay", true, 0, 5.0f, 0.0f, 10.0f, { 83, -1, -1 } },
    {  91, "FILTER ENV 3 SUSTAIN", "filter3.env.sustain", true, 0, 1.0f, 0.0f, 1.0f, { 88, -1, -1 } },
    {  93, "ENV1 ATTACK", "aux.env.attack", true, 0, 5.0f, 0.0f, 10.0f, { 90, -1, -1 } },
    { 100, "ENV2 RELEASE", "aux2.env.release", true, 0, 5.0f, 0.0f, 10.0f, { 97, -1, -1 } },
    { 101, "ARP FREE RATE", "arp.rateHz", false, 1, 6.0f, 0.1f, 40.0f, { 98, -1, -1 } },
    { 102, "OSC1 OCTAVE", "osc1.octave", true, 0, 4.0f, -2.0f, 2.0f, { 99, -1, -1 } },
    { 104, "OSC3 OCTAVE", "osc3.octave", true, 0, 4.0f, -2.0f, 2.0f, { 101, -1, -1 } },
    { 105, "MACRO 1", "macro1.value", false, 0, 100.0f, 0.0f, 100.0f, { 102, -1, -1 } },
    { 108, "MACRO 4", "macro4.value", false, 0, 100.0f, 0.0f, 100.0f, { 105, -1, -1 } },
    { 109, "AFTERTOUCH AMOUNT", "aftertouch.amount", false, 0, 100.0f, 0.0f, 200.0f, { 106, -1, -1 } },
};

} // namespace

// Goes through the sample by stored index and compares the eight remaining columns without
// stopping at the first mismatch, so one run lists all the differences.
TEST (ModDestinations, RowsMatchEveryColumn)
{
    for (const auto& expected : expectedRows)
    {
        // Adds the row number to failure messages, which otherwise would show only the two values.
        SCOPED_TRACE ("row " + std::to_string (expected.index));
        // at() checks the index, so a table that has become too short throws instead of being read
        // past its end.
        const auto& row = destinations.at (expected.index);
        EXPECT_EQ (row.label, expected.label);
        EXPECT_EQ (row.parameterId, expected.parameterId);
        EXPECT_EQ (row.perVoice, expected.perVoice);
        EXPECT_EQ (row.scaleKind, expected.scaleKind);
        EXPECT_EQ (row.span, expected.span);
        EXPECT_EQ (row.minimum, expected.minimum);
        EXPECT_EQ (row.maximum, expected.maximum);
        // Compares all three entries, the -1 fillers included.
        EXPECT_EQ (row.targets, expected.targets);
    }
}

// Applies loose sanity rules to all rows, including those the hand-written sample leaves out.
TEST (ModDestinations, HasOneHundredTenRowsWithSaneColumns)
{
    // Fatal, because the fixed row ranges used elsewhere in these tests assume exactly this count.
    ASSERT_EQ (destinations.size(), 110u);

    for (std::size_t i = 0; i < destinations.size(); ++i)
    {
        SCOPED_TRACE ("row " + std::to_string (i));
        const auto& row = destinations[i];
        EXPECT_FALSE (row.label.empty());
        EXPECT_FALSE (row.parameterId.empty());
        EXPECT_GE (row.scaleKind, 0);
        EXPECT_LE (row.scaleKind, 4);
        // Strictly less: a range with equal ends fails. A NaN at either end fails too, as
        // comparisons with NaN are false.
        EXPECT_LT (row.minimum, row.maximum);
        EXPECT_GT (row.span, 0.0f);
        // Catches infinity, which the two comparisons above would let through, for example as a
        // maximum.
        EXPECT_TRUE (std::isfinite (row.span) && std::isfinite (row.minimum) && std::isfinite (row.maximum));
    }
}

// Checks labels over the whole table, one layer at a time. The layers start at rows 0, 61, 64, 68,
// 71 and 109, and a label must sit at its layer's start plus its place in that layer.
TEST (ModDestinations, LabelsFollowTheHostChoiceLists)
{
    // The bound is inclusive: the base layer has 61 choices, numbered 0 to 60.
    for (std::size_t i = 0; i <= 60; ++i)
        EXPECT_EQ (destinations[i].label, baseDestinationChoices[i]) << "row " << i;

    const char* wavetableLayer[] { "OSC1 WT POS", "OSC2 WT POS", "OSC3 WT POS" };
    const char* filter3Layer[] { "F3 CUTOFF", "F3 RES", "F3 DRIVE", "F3 ENV AMT" };
    const char* semitoneLayer[] { "OSC1 SEMITONE", "OSC2 SEMITONE", "OSC3 SEMITONE" };

    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ (destinations[61 + k].label, wavetableLayer[k]);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ (destinations[64 + k].label, filter3Layer[k]);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ (destinations[68 + k].label, semitoneLayer[k]);

    // Must stop the test on a wrong size, since the loop below indexes the list without a bounds
    // check.
    ASSERT_EQ (modulatorLayerChoices.size(), 38u);
    // The list leaves out choice 0, so entry k is choice k + 1. "MACRO 1" is entry 34, thus choice
    // 35 and row 71 + 34 = 105.
    for (std::size_t k = 0; k < 38; ++k)
        EXPECT_EQ (destinations[71 + k].label, modulatorLayerChoices[k]) << "row " << 71 + k;

    EXPECT_EQ (destinations[109].label, "AFTERTOUCH AMOUNT");
}

// Turns the table around, from target to the rows that use it, and checks the result for
// completeness and sharing. The sums: 107 single rows and 3 star rows with 3 targets each make 116
// uses. Nine targets are used twice, which leaves 107 distinct ones, numbered 0 to 106.
TEST (ModDestinations, EveryTargetIsUsedAndOnlyLaneRowsShareThem)
{
    // An ordered map, so its first and last keys are the lowest and highest target in use.
    std::map<std::int64_t, std::vector<std::size_t>> rowsOfTarget;

    for (std::size_t i = 0; i < destinations.size(); ++i)
    {
        const auto& row = destinations[i];
        // Entries before this count must hold a real target, those from it on must be -1.
        const auto used = isPattern (row) ? 3u : 1u;

        for (std::size_t t = 0; t < 3; ++t)
        {
            if (t < used)
            {
                EXPECT_GE (row.targets[t], 0) << "row " << i;
                EXPECT_LT (row.targets[t], 107) << "row " << i;
                rowsOfTarget[row.targets[t]].push_back (i);
            }
            else
            {
                EXPECT_EQ (row.targets[t], -1) << "row " << i << " target " << t;
            }
        }
    }

    // The number of distinct keys together with the lowest and highest key shows that no target
    // number is left unused.
    ASSERT_EQ (rowsOfTarget.size(), vornith::dsp::mod::modulationTargetCount);
    EXPECT_EQ (rowsOfTarget.begin()->first, 0);
    EXPECT_EQ (rowsOfTarget.rbegin()->first, 106);

    // A single-oscillator row drives one lane of its all-oscillator row.
    const std::map<std::size_t, std::size_t> laneRowsOf { { 3, 68 }, { 4, 43 }, { 5, 7 } };
    // Row 5 lists targets 9, 10 and 11, and its single rows start at 7. So row 8, the second lane,
    // must drive target 10.
    for (auto [patternRow, firstLaneRow] : laneRowsOf)
        for (std::size_t lane = 0; lane < 3; ++lane)
            EXPECT_EQ (destinations[firstLaneRow + lane].targets[0], destinations[patternRow].targets[lane])
                << "row " << firstLaneRow + lane;

    // Targets 3 to 11 are the nine lanes of pitch, pan and level. Each is reached by its star row
    // and by one single row; the remaining targets belong to one row alone.
    for (const auto& [target, rows] : rowsOfTarget)
    {
        const bool laneTarget = target >= 3 && target <= 11;
        EXPECT_EQ (rows.size(), laneTarget ? 2u : 1u) << "target " << target;
    }
}

// Checks that ids are unique and that a star appears only in rows 3 to 5, in one fixed place.
TEST (ModDestinations, OnlyTheAllOscillatorRowsArePatterns)
{
    // Holds views, not copies, so it relies on the table's text outliving it.
    std::set<std::string_view> ids;

    for (std::size_t i = 0; i < destinations.size(); ++i)
    {
        const auto& id = destinations[i].parameterId;
        EXPECT_EQ (isPattern (destinations[i]), i >= 3 && i <= 5) << "row " << i;
        // insert reports false in its second member when the id is already there.
        EXPECT_TRUE (ids.insert (id).second) << "duplicate id " << id;

        if (isPattern (destinations[i]))
        {
            // The star must come straight after "osc". The search from position 4 then rules out a
            // second one, so replacing one character is enough to get a real id.
            EXPECT_EQ (id.find ('*'), 3u);
            EXPECT_EQ (id.substr (0, 3), "osc");
            EXPECT_EQ (id.find ('*', 4), std::string_view::npos);
        }
    }
}

TEST (ModDestinations, GlobalRowsAreEffectsMasterModulatorsArpMacrosAndAftertouch)
{
    for (std::size_t i = 0; i < destinations.size(); ++i)
    {
        // Rows 14 to 42 are effects and master, 71 to 76 the LFOs, 101 the arp rate, and 105 to
        // 109 macros and aftertouch. The octave rows 102 to 104 lie between global rows but are
        // per voice.
        const bool global = (i >= 14 && i <= 42) || (i >= 71 && i <= 76) || i == 101 || i >= 105;
        EXPECT_EQ (destinations[i].perVoice, ! global) << "row " << i;
    }
}

// Rows 77 to 100 are six envelopes of four stages. Sustain is a level from 0 to 1, while the other
// stages share a range of 0 to 10 and a span of 5.
TEST (ModDestinations, EnvelopeRowsRepeatOneShape)
{
    const char* stages[] { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };

    for (std::size_t i = 77; i <= 100; ++i)
    {
        SCOPED_TRACE ("row " + std::to_string (i));
        // Row 91 gives (91 - 77) % 4 = 2, a sustain row.
        const auto stage = (i - 77) % 4;
        const bool sustain = stage == 2;
        const auto& row = destinations[i];
        const auto label = std::string (row.label);

        // Takes the text after the last space, because the envelope's name has spaces of its own:
        // "FILTER ENV 1 RELEASE" yields "RELEASE".
        EXPECT_EQ (label.substr (label.rfind (' ') + 1), stages[stage]);
        EXPECT_EQ (row.scaleKind, kind::plain);
        EXPECT_EQ (row.span, sustain ? 1.0f : 5.0f);
        EXPECT_EQ (row.minimum, 0.0f);
        EXPECT_EQ (row.maximum, sustain ? 1.0f : 10.0f);
        // Rows 68 to 70 reuse targets 3 to 5 and take no new numbers, so from row 71 on the target
        // is the row number minus 3. Row 91 drives target 88.
        EXPECT_EQ (row.targets[0], static_cast<std::int64_t> (i) - 3);
    }
}

TEST (ModDestinations, LevelRowsReachPlusTwoDecibels)
{
    // 10^(2/20) is about 1.2589254. It is computed in double and rounded once to float, since the
    // comparison below is exact.
    const auto plusTwoDb = static_cast<float> (std::pow (10.0, 2.0 / 20.0));

    // AMP and the three single oscillator levels. MASTER, row 42, is left out as it ends at 1.0.
    for (std::size_t i : { 5u, 7u, 8u, 9u })
        EXPECT_EQ (destinations[i].maximum, plusTwoDb) << "row " << i;
}

// Source numbers are positions in this list, so the order matters as much as the names. LFO 3 and
// FILTER ENV 3 stand at the end, apart from their siblings.
TEST (ModSourceNames, NamesInSourceOrderWithTheMacrosAtElevenToFourteen)
{
    const std::vector<std::string> expected {
        "NONE", "LFO 1", "LFO 2", "AMP", "FILTER ENV 1", "ENV1", "VELOCITY", "KEYTRACK", "MOD WHEEL",
        "AFTERTOUCH", "RANDOM", "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4", "FILTER ENV 2", "ENV2",
        "LFO 3", "FILTER ENV 3",
    };

    // Fatal, because both lists are indexed together in the loop below.
    ASSERT_EQ (modSourceNames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (modSourceNames[i], expected[i]) << "source " << i;

    // Ties the two macro constants to the names: the first macro source must read "MACRO 1", so
    // the displayed number is the source number minus the first, plus one.
    for (int m = vornith::dsp::mod::firstMacroSource; m <= vornith::dsp::mod::lastMacroSource; ++m)
        EXPECT_EQ (modSourceNames[static_cast<std::size_t> (m)],
                   "MACRO " + std::to_string (m - vornith::dsp::mod::firstMacroSource + 1));
}
