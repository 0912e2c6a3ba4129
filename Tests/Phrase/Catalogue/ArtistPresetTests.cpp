/*
 * Pins a fixed table of 31 presets, laid out as ten Chords, ten Bass and eleven Arp sounds, and
 * the functions that look a preset up, apply it and read its filter models and row modes.
 * Parameters are reached by identifier: parameterIndex finds an id's position in parameterIds, and
 * value reads the same position in a preset's values, so both arrays must keep one order. Tests
 * that use a bare position such as 51 or 222 first assert which id sits there. Tests that alter a
 * sound change a copy of presets[0], never the shared table.
 */
#include "engine/ArtistPresets.h"
#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

using namespace vornith::onenote;
using vornith::state::parameterIds;
using vornith::state::parameterMaximums;
using vornith::state::parameterMinimums;
using vornith::state::parameterSteps;

namespace
{
// Searches the first presetParameterCount ids in order, so an id that sits later in parameterIds
// counts as unknown here.
int parameterIndex (std::string_view id)
{
    for (int i = 0; i < ulvo::presetParameterCount; ++i)
        if (parameterIds[(std::size_t) i] == id)
            return i;
    // ADD_FAILURE marks the test failed but lets it run on. Returning 0 keeps the caller's array
    // read in range, so a misspelt id shows this message and then perhaps a second failure from
    // comparing the value of osc1.type.
    ADD_FAILURE() << "no preset parameter " << id;
    return 0;
}

float value (const ulvo::PresetSound& p, std::string_view id)
{
    return p.values[(std::size_t) parameterIndex (id)];
}

/** The loudest oscillator row's level; a part sound must be audible. */
float loudestRow (const ulvo::PresetSound& p)
{
    // One loud row is enough. The first Chords preset has levels 0, 1.25893 and 0, which gives
    // 1.25893.
    return std::max ({ value (p, "osc1.level"), value (p, "osc2.level"), value (p, "osc3.level") });
}
} // namespace

TEST (ArtistPresets, PresetValuesEndAtTheLastFilterEnvelopeSource)
{
    // Both ends of the preset block are pinned, because preset values are matched to ids by
    // position alone. An id inserted inside the block would push filter3.env.source off the last
    // place and fail here.
    EXPECT_EQ (parameterIds[0], "osc1.type");
    EXPECT_EQ (parameterIds[ulvo::presetParameterCount - 1], "filter3.env.source");
}

TEST (ArtistPresets, LookUpByGroupAndNumber)
{
    EXPECT_EQ (ulvo::presetsInGroup (ulvo::Part::Chords), 10);
    EXPECT_EQ (ulvo::presetsInGroup (ulvo::Part::Bass), 10);
    EXPECT_EQ (ulvo::presetsInGroup (ulvo::Part::Arp), 11);
    // The groups lie one after another in the table, so Bass 3 is 10 + 3 = 13 and Arp 10 is 20 +
    // 10 = 30, the last entry. Comparing addresses also proves that the lookup returns the table's
    // own entry and not a copy.
    EXPECT_EQ (ulvo::preset (ulvo::Part::Chords, 0), &ulvo::presets[0]);
    EXPECT_EQ (ulvo::preset (ulvo::Part::Bass, 3), &ulvo::presets[13]);
    EXPECT_EQ (ulvo::preset (ulvo::Part::Arp, 10), &ulvo::presets[30]);
    // Number 10 is one past the last Chords preset. It must give null and not run on into
    // presets[10], which is the first Bass sound.
    EXPECT_EQ (ulvo::preset (ulvo::Part::Chords, 10), nullptr);
    EXPECT_EQ (ulvo::preset (ulvo::Part::Bass, -1), nullptr);
    // Part values outside the three groups can be made by a cast, so the lookup has to check the
    // group as well as the number.
    EXPECT_EQ (ulvo::preset (static_cast<ulvo::Part> (3), 0), nullptr);
    EXPECT_EQ (ulvo::preset (static_cast<ulvo::Part> (-1), 0), nullptr);
}

TEST (ArtistPresets, NamesAndIdentifiersAreDistinctAndWellFormed)
{
    // A set drops duplicates, so reaching 31 entries in each at the end proves that no two presets
    // share a name or an id.
    std::set<std::string_view> names, ids;
    for (const auto& p : ulvo::presets)
    {
        EXPECT_GE (p.name.size(), 22u) << p.name;
        EXPECT_LE (p.name.size(), 35u) << p.name;
        ASSERT_EQ (p.id.size(), 64u) << p.name;
        for (char c : p.id)
            EXPECT_TRUE ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << p.name;
        EXPECT_EQ (p.reserved0, 0u);
        EXPECT_EQ (p.reserved1, 1u);
        // Only bit 0 and bit 16 may be set, in any of their four combinations.
        EXPECT_TRUE (p.flags == 0 || p.flags == 1 || p.flags == 0x10000 || p.flags == 0x10001);
        names.insert (p.name);
        ids.insert (p.id);
    }
    EXPECT_EQ (names.size(), 31u);
    EXPECT_EQ (ids.size(), 31u);
}

TEST (ArtistPresets, EveryValueIsInsideItsRangeAndOnItsStep)
{
    for (const auto& p : ulvo::presets)
        for (int i = 0; i < ulvo::presetParameterCount; ++i)
        {
            const float v = p.values[(std::size_t) i];
            const float lo = parameterMinimums[(std::size_t) i], hi = parameterMaximums[(std::size_t) i];
            const float step = parameterSteps[(std::size_t) i];
            // Tested before the range, so that a NaN or an infinity is reported as such and not as
            // a value out of bounds.
            ASSERT_TRUE (std::isfinite (v)) << p.name << " " << parameterIds[(std::size_t) i];
            ASSERT_GE (v, lo) << p.name << " " << parameterIds[(std::size_t) i];
            ASSERT_LE (v, hi) << p.name << " " << parameterIds[(std::size_t) i];
            // A step of zero marks a parameter without a grid, and skipping it also avoids a
            // division by zero. Otherwise the grid starts at the minimum: with a minimum of -1 and
            // a step of 0.5, the value 0.25 is 2.5 steps up and fails.
            if (step > 0.0f)
            {
                const double steps = (v - lo) / step;
                // The tolerance is a fraction of a step, not of the value, and absorbs float
                // rounding in the subtraction and division.
                ASSERT_NEAR (steps, std::round (steps), 1.0e-3) << p.name << " " << parameterIds[(std::size_t) i];
            }
        }
}

TEST (ArtistPresets, FirstChordsPresetIsTheWideSupersawPad)
{
    const auto& p = *ulvo::preset (ulvo::Part::Chords, 0);
    // A tolerance of 0 makes EXPECT_NEAR demand an exact match, which suits whole numbers such as
    // types and voice counts. Fractional values get a tolerance in keeping with their size.
    struct Expect { std::string_view id; float value; float tolerance; };
    const Expect expected[] {
        { "osc1.type", 1, 0 }, { "osc1.fine", -7, 1e-4f }, { "osc1.voices", 1, 0 }, { "osc1.unison", 47.94f, 1e-3f },
        { "osc1.spread", 35.86f, 1e-3f }, { "osc1.level", 0, 0 },
        { "osc2.type", 1, 0 }, { "osc2.fine", 6, 1e-4f }, { "osc2.voices", 5, 0 }, { "osc2.unison", 80.21f, 1e-3f },
        { "osc2.spread", 27, 1e-3f }, { "osc2.level", 1.25893f, 1e-4f },
        { "osc3.type", 1, 0 }, { "osc3.fine", 7, 1e-4f }, { "osc3.pan", 51.92f, 1e-3f }, { "osc3.voices", 5, 0 },
        { "osc3.unison", 87.78f, 1e-3f }, { "osc3.spread", 30.19f, 1e-3f }, { "osc3.level", 0, 0 },
        { "engine.drift", 0.687f, 1e-4f }, { "filter.frequency", 1170.77f, 1e-2f }, { "filter.resonance", 0.578f, 1e-4f },
        { "filter.drive", 2.55f, 1e-4f }, { "amp.attack", 0.0046f, 1e-6f }, { "amp.decay", 0.22f, 1e-5f },
        { "amp.sustain", 0.45f, 1e-5f }, { "amp.release", 0.05f, 1e-5f } };
    for (const auto& e : expected)
        EXPECT_NEAR (value (p, e.id), e.value, e.tolerance) << e.id;
}

TEST (ArtistPresets, EachGroupSoundsLikeItsRole)
{
    // Relies on table order: 0 to 9 are Chords, 10 to 19 Bass and 20 to 30 Arp. Reordering the
    // table would apply the wrong role's limits.
    for (int n = 0; n < 31; ++n)
    {
        const auto& p = ulvo::presets[(std::size_t) n];
        EXPECT_GT (loudestRow (p), 0.5f) << p.name;
        EXPECT_GE (value (p, "filter.frequency"), 300.0f) << p.name;
        // The sum lets a sound without sustain pass when its decay is long enough, and the other
        // way round.
        EXPECT_GT (value (p, "amp.sustain") + value (p, "amp.decay"), 0.1f) << p.name;
        if (n < 10)
        {
            // Chords: polyphonic, so a chord's notes ring together.
            EXPECT_EQ (value (p, "voice.mode"), 1.0f) << p.name;
        }
        else if (n < 20)
        {
            // Bass: one note at a time, tight release, a row an octave or more down, filter low.
            EXPECT_EQ (value (p, "voice.mode"), 0.0f) << p.name;
            EXPECT_LE (value (p, "amp.release"), 0.3f) << p.name;
            // Only the lowest of the three rows has to reach -1; the others may sit higher.
            EXPECT_LE (std::min ({ value (p, "osc1.octave"), value (p, "osc2.octave"), value (p, "osc3.octave") }), -1.0f) << p.name;
            EXPECT_LE (value (p, "filter.frequency"), 1500.0f) << p.name;
        }
        else
        {
            // Arp and lead: quick attack so fast figures speak.
            EXPECT_LE (value (p, "amp.attack"), 0.06f) << p.name;
        }
    }
}

TEST (ArtistPresets, ApplyPresetSoundRefusesUnknownPresetsWithoutTouchingTheRecord)
{
    // Starts with recognisable values, so a refused preset can be shown to have left both fields
    // alone. The counter also tells one conversion from several.
    struct Record
    {
        float firstValue = -1.0f;
        int conversions = 0;
    };
    auto convert = [] (const std::array<float, ulvo::presetParameterCount>& values, Record& r)
    {
        r.firstValue = values[0];
        ++r.conversions;
    };

    Record arp;
    EXPECT_TRUE (ulvo::applyPresetSound (ulvo::Part::Arp, 10, arp, convert));
    EXPECT_EQ (arp.conversions, 1);
    EXPECT_EQ (arp.firstValue, ulvo::presets[30].values[0]);

    // One number past the end, one negative number and one group outside the enum. Each gets a
    // fresh Record, so an earlier case cannot hide a change.
    for (auto [group, number] : { std::pair { ulvo::Part::Chords, 10 }, std::pair { ulvo::Part::Bass, -1 },
                                  std::pair { static_cast<ulvo::Part> (3), 0 } })
    {
        Record untouched;
        EXPECT_FALSE (ulvo::applyPresetSound (group, number, untouched, convert));
        EXPECT_EQ (untouched.conversions, 0);
        EXPECT_EQ (untouched.firstValue, -1.0f);
    }
}

TEST (ArtistPresets, OnlyOneFilterRunsAPolivoksModel)
{
    ASSERT_EQ (parameterIds[51], "filter.mode");
    ASSERT_EQ (parameterIds[209], "filter2.mode");
    struct Case { float first, second; int model1, model2; };
    // Values go to the nearest mode and are held to 0..2: 1.4 gives 1, 1.5 gives 2, 5 gives 2 and
    // -3 gives 0. When both filters ask for a model the first wins, so { 2, 1 } yields 2 and 0.
    const Case cases[] { { 1, 1, 1, 0 }, { 0, 2, 0, 2 }, { 2, 0, 2, 0 }, { 2, 1, 2, 0 }, { 1.4f, 0.6f, 1, 0 },
                         { 0.4f, 1.5f, 0, 2 }, { 5, -3, 2, 0 } };
    for (const auto& c : cases)
    {
        auto sound = ulvo::presets[0];
        sound.values[51] = c.first;
        sound.values[209] = c.second;
        const auto models = ulvo::presetFilterModels (sound);
        EXPECT_EQ (models.filter1, c.model1) << c.first << " " << c.second;
        EXPECT_EQ (models.filter2, c.model2) << c.first << " " << c.second;
    }
}

TEST (ArtistPresets, RowModesAreAnalogOrWavetableNeverOneShot)
{
    ASSERT_EQ (parameterIds[222], "osc1.mode");
    ASSERT_EQ (parameterIds[225], "osc2.mode");
    ASSERT_EQ (parameterIds[228], "osc3.mode");
    // The mode of row n sits at position 222 + 3 * n. Stored 7 is held to 1, and 0.49 falls to 0,
    // so no stored value here yields a third mode.
    auto sound = ulvo::presets[0];
    sound.values[222] = 1.0f;
    sound.values[225] = 7.0f;
    sound.values[228] = 0.49f;
    EXPECT_EQ (ulvo::presetRowMode (sound, 0), 1);
    EXPECT_EQ (ulvo::presetRowMode (sound, 1), 1);
    EXPECT_EQ (ulvo::presetRowMode (sound, 2), 0);
}
