/*
 * Checks how modulation routes are built, weighed and applied to a set of target values.
 * buildRoutes turns LFO routes and matrix rows into one list, routeContribution gives the amount
 * of a single route, and applyModulation gathers the amounts per destination and changes the
 * targets in place. The expected numbers depend on the kind of destination: pitch, exponential,
 * gain or linear.
 */
#include "DSP/Modulation/ModulationRouting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vornith::dsp::mod;

namespace
{
constexpr std::uint32_t cutoff = 0, pitch = 3, amp = 5, osc1Level = 7, osc1Fine = 10, delayMix = 16;

ModulationSource route (float value, float amount, std::uint32_t destination, bool bipolar = false, int snap = 0)
{
    return { value, amount, destination, bipolar, snap };
}

// The targets come in by value, so the caller's set stays unchanged and one base can serve several
// checks.
ModulationTargets applied (std::initializer_list<ModulationSource> routes, ModulationTargets targets = {})
{
    const std::vector<ModulationSource> list (routes);
    applyModulation (targets, list.data(), list.size());
    return targets;
}
} // namespace

TEST (ModulationRouting, InitialTargetsAreThoseOfTheInitialSound)
{
    const ModulationTargets t;
    EXPECT_EQ (t[ModulationTargets::filterCutoff], 1000.0f);
    EXPECT_EQ (t[ModulationTargets::rowFine], -7.0f);
    EXPECT_EQ (t[ModulationTargets::rowFine + 2], 7.0f);
    EXPECT_EQ (t[ModulationTargets::delayTime], 375.0f);
    EXPECT_EQ (t[ModulationTargets::reverbTone], 8000.0f);
    EXPECT_EQ (t[ModulationTargets::lfoRate + 2], 0.5f);
    EXPECT_EQ (t[ModulationTargets::ampEnvelope + 2], 0.7f);
    // An envelope takes four cells, so + 4 moves on to the next envelope and + 1 picks its second
    // value.
    EXPECT_EQ (t[ModulationTargets::ampEnvelope + 4 + 1], 0.2f) << "filter envelope 1 decay";
    EXPECT_EQ (t[ModulationTargets::arpFreeRate], 8.0f);
    EXPECT_EQ (t[ModulationTargets::aftertouchAmount], 100.0f);
}

TEST (ModulationRouting, ContributionByDestinationKind)
{
    struct Case { const char* what; ModulationSource r; float expected; };
    // For pitch, depth 0.5 squared is 0.25, and a quarter of 12 semitones is 3; snapped to
    // octaves, 3 rounds to 0. For gain the amount is an attenuation, (1 - source) * depth / 2, so
    // source 0 at full depth gives 0.5. A bipolar source of 0.5 counts as 0, which a gain
    // destination turns into 0.8 / 2 = 0.4.
    const Case cases[] {
        { "pitch acts with the squared depth", route (1.0f, 0.5f, pitch), 3.0f },
        { "pitch snapped to octaves", route (1.0f, 0.5f, pitch, false, 2), 0.0f },
        { "pitch snapped to semitones", route (1.0f, 0.5f, pitch, false, 1), 3.0f },
        { "negative pitch depth keeps its sign", route (1.0f, -0.5f, pitch), -3.0f },
        { "fine unsnapped", route (1.0f, 0.6f, osc1Fine), 15.0f },
        { "fine keeps its cents under a semitone snap", route (1.0f, 0.6f, osc1Fine, false, 1), 15.0f },
        { "exponential: octaves", route (1.0f, 1.0f, cutoff), 4.0f },
        { "gain at source 0 attenuates by half the depth", route (0.0f, 1.0f, amp), 0.5f },
        { "gain at source 1 leaves the level", route (1.0f, 1.0f, amp), 0.0f },
        { "bipolar centre: nothing on a linear destination", route (0.5f, 1.0f, delayMix, true), 0.0f },
        { "bipolar centre: half the depth on a gain destination", route (0.5f, 0.8f, amp, true), 0.4f },
        { "source clamped to 1", route (3.0f, 0.5f, delayMix), 25.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (routeContribution (c.r), c.expected) << c.what;
}

TEST (ModulationRouting, AmountsApplyByKindAndStayInRange)
{
    auto base = ModulationTargets {};
    // Four octaves up multiply the default 1000 by 16. The next check starts from 2000 and would
    // reach 32000, so it meets the upper limit of 20000.
    EXPECT_FLOAT_EQ (applied ({ route (1.0f, 1.0f, cutoff) }, base)[0], 16000.0f);
    base[0] = 2000.0f;
    EXPECT_FLOAT_EQ (applied ({ route (1.0f, 1.0f, cutoff) }, base)[0], 20000.0f) << "clamped from 32000";

    // Two gain routes of 0.5 combine to 0.75: the level keeps a quarter.
    const auto gains = applied ({ route (0.0f, 1.0f, amp), route (0.0f, 1.0f, amp) });
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_FLOAT_EQ (gains[ModulationTargets::rowLevel + r], ModulationTargets {}[ModulationTargets::rowLevel + r] * 0.25f);

    // Linear routes add; the sum is applied once.
    const auto sum = applied ({ route (1.0f, 0.5f, delayMix), route (1.0f, 0.5f, delayMix) });
    // Each route adds 25 to the default mix of 20, which makes 70.
    EXPECT_FLOAT_EQ (sum[ModulationTargets::delayMix], 70.0f);

    // "PITCH" moves all three rows; "OSC1 LEVEL" only the first.
    const auto p = applied ({ route (1.0f, 0.5f, pitch), route (1.0f, 0.2f, osc1Level) });
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_FLOAT_EQ (p[ModulationTargets::rowSemitone + r], 3.0f);
    // Source 1 at depth 0.2 adds 0.1 to the first row's default level; the second row keeps its
    // own default.
    EXPECT_FLOAT_EQ (p[ModulationTargets::rowLevel], 0.7132019f + 0.1f);
    EXPECT_FLOAT_EQ (p[ModulationTargets::rowLevel + 1], 0.5547126f);
}

TEST (ModulationRouting, BrokenRoutesAndTargetsAreContained)
{
    const ModulationTargets untouched;
    // Each route here is void for its own reason: a NaN value, a NaN depth, a depth of zero, or a
    // destination number that must not be used as an index.
    const auto nothing = applied ({ route (NAN, 1.0f, cutoff), route (1.0f, NAN, cutoff), route (1.0f, 0.0f, cutoff),
                                    route (1.0f, 1.0f, 110), route (1.0f, 1.0f, 4000000000u) });
    EXPECT_TRUE (nothing.sameBits (untouched));

    ModulationTargets broken;
    broken[0] = NAN;
    // A NaN target is replaced by the lower limit before the route applies: 20 * 16 = 320.
    EXPECT_FLOAT_EQ (applied ({ route (1.0f, 1.0f, cutoff) }, broken)[0], 320.0f) << "restarts from the minimum";

    applyModulation (broken, nullptr, 3); // no routes: nothing happens, no crash
    ModulationTargets t;
    applyAmount (destinations[0], INFINITY, t);
    // An infinite amount is dropped, not limited: the cutoff stays at 1000 instead of jumping to
    // 20000.
    EXPECT_EQ (t[0], 1000.0f);
}

TEST (ModulationRouting, RoutesFromMatrixRows)
{
    std::array<MatrixSlot, 24> slots {};
    slots[2] = { 1, pitch, 50.0f, true };     // LFO 1 -> pitch, carries LFO 1's snap
    slots[5] = { 6, cutoff, 250.0f, false };  // velocity, depth clamped to 1
    slots[7] = { 19, cutoff, 50.0f, false };  // no such source: an empty route
    slots[9] = { 17, osc1Fine, -20.0f, false };
    // Only the slots listed here are read, and their order sets the order of the routes.
    const std::array<std::uint8_t, 4> rows { 2, 5, 7, 9 };
    SourceValues values {};
    // Values are indexed by source number, so values[1] feeds the row in slot 2 whose source is 1.
    values[1] = 0.75f;
    values[6] = 0.5f;
    values[17] = 0.25f;
    std::array<ModulationSource, 3> lfo {};
    lfo[0] = route (-1.0f, 0.3f, delayMix);
    std::array<ModulationSource, maximumRoutes> out {};

    const auto count = buildRoutes (values, slots.data(), rows.data(), rows.size(), lfo, { 1, 0, 2 }, out.data());
    // The three LFO routes come first, then the four rows, so row n of the list lands in out[3 +
    // n]. The row with the unknown source still takes its place as an empty route.
    ASSERT_EQ (count, 7u);
    // An LFO's own route keeps its value of -1 and only gains the pitch snap from the { 1, 0, 2 }
    // list.
    EXPECT_EQ (out[0], route (-1.0f, 0.3f, delayMix, false, 1));
    EXPECT_EQ (out[1].pitchSnap, 0);
    EXPECT_EQ (out[3], route (0.75f, 0.5f, pitch, true, 1));
    EXPECT_EQ (out[4], route (0.5f, 1.0f, cutoff));
    EXPECT_EQ (out[5], ModulationSource {});
    // Source 17 takes the third snap setting, 2, and the depth of -20 becomes -0.2.
    EXPECT_EQ (out[6], route (0.25f, -0.2f, osc1Fine, false, 2));

    EXPECT_FLOAT_EQ (lfoSourceValue (1.0f), 1.0f);
    // The LFO range -1..1 maps to 0..1, so -3 is held at the lower end, while a NaN yields the
    // middle, 0.5.
    EXPECT_FLOAT_EQ (lfoSourceValue (-3.0f), 0.0f);
    EXPECT_FLOAT_EQ (lfoSourceValue (NAN), 0.5f);
}
