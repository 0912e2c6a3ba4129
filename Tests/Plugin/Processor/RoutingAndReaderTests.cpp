/*
 * Tests the engine parts for effect routing, fades and parameter reading directly, without a
 * processor. The switch masks of three oscillator rows go through EffectRouting, which gives rows
 * with equal masks a shared group, while RouteFade and ModeFadeTables supply fade gains. The
 * Reader fixture holds parameter cells in a map, and RuntimeParameterReader turns them into voice
 * records, rack records and masks. Bits 0 to 4 of a mask stand for delay, reverb, sat, lofi and
 * mod.
 */
#include "Engine/EffectRouting.h"
#include "Engine/ModeFadeTables.h"
#include "Engine/RuntimeParameterReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace
{
using vornith::engine::EffectRouting;
using vornith::engine::RuntimeParameterReader;

struct GroupingCase
{
    EffectRouting::Masks masks;
    std::uint64_t groups;
    std::array<std::uint8_t, 3> rowGroup;
    std::array<std::uint8_t, 3> groupMask;
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P (Grouping, RowsWithEqualSwitchesShareAGroup)
{
    const auto c = GetParam();
    const auto routing = EffectRouting::fromMasks (c.masks);
    EXPECT_EQ (routing.effectGroupCount, c.groups);
    EXPECT_EQ (routing.rowGroup, c.rowGroup);
    EXPECT_EQ (routing.groupMask, c.groupMask);
}

// Groups are numbered by the first row that uses them: masks 0x03, 0x05, 0x03 give groups 0, 1, 0.
// Bits above the five effects are dropped, so 0xE1 becomes 0x01. Unused groupMask entries stay 0.
INSTANTIATE_TEST_SUITE_P (Cases, Grouping, ::testing::Values (
    GroupingCase { { 0x1F, 0x1F, 0x1F }, 1, { 0, 0, 0 }, { 0x1F, 0, 0 } },
    GroupingCase { { 0x1F, 0x00, 0x1F }, 2, { 0, 1, 0 }, { 0x1F, 0x00, 0 } },
    GroupingCase { { 0x01, 0x02, 0x04 }, 3, { 0, 1, 2 }, { 0x01, 0x02, 0x04 } },
    GroupingCase { { 0x03, 0x05, 0x03 }, 2, { 0, 1, 0 }, { 0x03, 0x05, 0 } },
    GroupingCase { { 0x00, 0x00, 0xE1 }, 2, { 0, 0, 1 }, { 0x00, 0x01, 0 } }));

TEST (RouteFade, FadesOutToSilenceAndBackWithASmoothstep)
{
    vornith::engine::RouteFade fade;
    // The step is one over the number of samples in 5 ms: 48000 * 0.005 = 240. At 100 Hz that is
    // half a sample, which still makes one whole step.
    fade.setStep (vornith::engine::RouteFade::stepForRate (48000.0));
    EXPECT_FLOAT_EQ (fade.getStep(), 1.0f / 240.0f);
    EXPECT_FLOAT_EQ (vornith::engine::RouteFade::stepForRate (44100.0), 1.0f / 221.0f); // 220.5 rounds up
    EXPECT_FLOAT_EQ (vornith::engine::RouteFade::stepForRate (100.0), 1.0f);

    std::array<float, 300> left {}, right {};
    left.fill (1.0f);
    right.fill (1.0f);
    fade.startFadeOut();
    fade.apply (left.data(), right.data(), 300);
    const float g = 1.0f - 1.0f / 240.0f;
    EXPECT_FLOAT_EQ (left[0], g * g * (3.0f - 2.0f * g));
    EXPECT_LT (left[239], 1.0e-9f); // the linear gain reaches 0 within float rounding of 240 steps
    EXPECT_EQ (left[240], 0.0f);
    EXPECT_EQ (left[299], 0.0f);
    // Reaching silence does not end this state: the output stays muted until startFadeIn is
    // called.
    EXPECT_EQ (fade.getState(), vornith::engine::RouteFade::fadingOut);

    left.fill (1.0f);
    fade.startFadeIn();
    fade.apply (left.data(), right.data(), 300);
    EXPECT_EQ (fade.getState(), vornith::engine::RouteFade::idle);
    EXPECT_NEAR (left[239], 1.0f, 1.0e-5f);
    EXPECT_EQ (left[299], 1.0f); // untouched once the fade-in ended
}

TEST (ModeFadeTables, RatesAbove409600HzCannotBeServed)
{
    vornith::engine::ModeFadeTables tables;
    // A 2.5 ms fade at 409600 Hz fills exactly 1024 entries; one hertz more would need 1025, and
    // the refused build leaves the length as it was. At 100 Hz the fade is a quarter of a sample,
    // but the table still gets two entries.
    EXPECT_TRUE (tables.build (409600.0));
    EXPECT_EQ (tables.length, 1024u);
    EXPECT_FALSE (tables.build (409601.0));
    EXPECT_EQ (tables.length, 1024u);
    EXPECT_TRUE (tables.build (100.0));
    EXPECT_EQ (tables.length, 2u);
    EXPECT_EQ (tables.fadeOut[1], 0.0f);
    EXPECT_EQ (tables.fadeIn[1], 1.0f);
}

//==============================================================================
class Reader : public ::testing::Test
{
protected:
    // The reader is given a pointer to a cell, or null for an id never set. Map nodes stay in
    // place when others are added, so these pointers hold as long as the fixture does.
    RuntimeParameterReader make()
    {
        return RuntimeParameterReader ([this] (std::string_view id) -> const std::atomic<float>*
        {
            const auto found = cells.find (std::string (id));
            return found == cells.end() ? nullptr : &found->second;
        });
    }

    void set (const std::string& id, float value) { cells[id].store (value); }

    std::map<std::string, std::atomic<float>> cells;
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
};

TEST_F (Reader, MissingOrNonFiniteValuesTakeTheFallbacks)
{
    // NaN in a cell and a missing cell must both lead to the fallback: these two frequencies are
    // NaN, and the other ids have no cell.
    set ("filter.frequency", nan);
    set ("filter2.frequency", nan);
    const auto p = make().readVoiceParameters (0);
    EXPECT_EQ (p.rows[0].type, 1);
    EXPECT_EQ (p.rows[1].type, 2);
    EXPECT_EQ (p.rows[2].type, 0);
    EXPECT_EQ (p.rows[0].fineCents, -7.0);
    EXPECT_EQ (p.rows[2].fineCents, 7.0);
    EXPECT_NEAR (p.rows[0].level, 0.71320194, 1.0e-7);
    EXPECT_EQ (p.filterFrequency, 1300.0);
    EXPECT_EQ (p.filter2Frequency, 1000.0);
    EXPECT_EQ (p.driftRate, 0.5);
    EXPECT_EQ (p.filterEnvSource, 1);
    EXPECT_EQ (p.filter2EnvSource, 1);
    EXPECT_EQ (p.filter3EnvSource, 3);
    EXPECT_FLOAT_EQ (p.ampEnvelope.release, 0.03f);

    const auto r = make().readRackParameters();
    EXPECT_EQ (r.reverb.mode, 11);
    EXPECT_EQ (r.delay.division, 2);
    EXPECT_EQ (r.delay.timeMs, 375.0f);
    EXPECT_TRUE (r.active[0]);  // the delay is on unless switched off
    EXPECT_FALSE (r.active[1]);
    EXPECT_EQ (make().masterGain(), 1.0f);
    EXPECT_TRUE (make().polyRequested());
    EXPECT_EQ (make().effectRouteMasks(), (std::array<std::uint8_t, 3> { 0x1F, 0x1F, 0x1F }));
}

TEST_F (Reader, ConversionsFollowTheInstrumentsRules)
{
    set ("osc1.oneshot.enabled", 1.0f);
    set ("osc1.mode", 1.0f);
    set ("osc2.mode", 1.0f);
    set ("voice.glide", 50.0f);
    set ("osc1.glide", 100.0f);
    set ("osc2.glide", -4.0f);
    set ("osc1.level", 3.0f);
    set ("osc1.octave", 2.5f);  // halves away from zero, then clamped
    set ("osc2.octave", -1.5f);
    set ("filter2.env.source", 0.0f);
    set ("filter2.env.link", 0.0f);
    set ("filter3.resonance", 50.0f);
    set ("filter.vintage", 0.5f);
    set ("filter2.vintage", 0.51f);
    set ("master.age", 250.0f);
    const auto reader = make();
    auto p = reader.readVoiceParameters (0x9u); // filter 1 Polivoks low-pass, filter 2 band-pass

    EXPECT_EQ (p.rows[0].rowMode, 2);
    EXPECT_EQ (p.rows[1].rowMode, 1);
    // Both glide figures fit 2 * (x / 100)^2 seconds: 50 gives 0.5 and 100 gives 2. A negative
    // setting ends at 0.
    EXPECT_DOUBLE_EQ (p.glideSeconds, 0.5);
    EXPECT_DOUBLE_EQ (p.oscillatorGlide[0], 2.0);
    EXPECT_DOUBLE_EQ (p.oscillatorGlide[1], 0.0);
    EXPECT_NEAR (p.rows[0].level, 1.2589254, 1.0e-9);
    EXPECT_EQ (p.rows[0].octave, 2);
    EXPECT_EQ (p.rows[1].octave, -2);
    EXPECT_EQ (p.filter2EnvSource, 2);
    EXPECT_DOUBLE_EQ (p.filter3Resonance, 0.5);
    // The argument packs two bits per filter: 0x9 is binary 1001, so the low pair 01 gives model 1
    // and the next pair 10 gives model 2.
    EXPECT_EQ (p.filterModel, 1);
    EXPECT_EQ (p.filter2Model, 2);
    EXPECT_FALSE (p.filterVintage);
    EXPECT_TRUE (p.filter2Vintage);
    EXPECT_EQ (reader.wearAmount(), 1.0);

    // The ids changed from here on already had cells when the reader was made, so new values reach
    // it through the same pointers. With source at 0 the link decides: 2 when off, 1 when on.
    set ("filter2.env.link", 1.0f);
    EXPECT_EQ (reader.readVoiceParameters (0).filter2EnvSource, 1);
    set ("filter2.env.source", 3.0f);
    EXPECT_EQ (reader.readVoiceParameters (0).filter2EnvSource, 2);
    set ("master.age", nan);
    EXPECT_EQ (reader.wearAmount(), 0.0);
}

TEST_F (Reader, GroupMasksSwitchEffectsOffPerRack)
{
    set ("reverb.active", 1.0f);
    set ("delay.active", 1.0f);
    const auto record = make().readRackParameters();
    const auto onlyReverb = RuntimeParameterReader::maskedForGroup (record, 0x02);
    EXPECT_FALSE (onlyReverb.active[0]);
    EXPECT_FALSE (onlyReverb.delay.enabled);
    EXPECT_TRUE (onlyReverb.active[1]);
    const auto all = RuntimeParameterReader::maskedForGroup (record, 0x1F);
    EXPECT_TRUE (all.delay.enabled);

    set ("osc2.fx.lofi", 0.0f);
    set ("osc3.fx.delay", 0.2f);
    // 0x1F without bit 3 is 0x17, and without bit 0 it is 0x1E; a switch at 0.2 counts as off.
    EXPECT_EQ (make().effectRouteMasks(), (std::array<std::uint8_t, 3> { 0x1F, 0x17, 0x1E }));
}
} // namespace
