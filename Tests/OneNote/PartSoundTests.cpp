/*
 * Checks how the sound of a phrase part ends up in a voice's parameters. A test restores a
 * StateText through playingWith, which also runs one block before the phrase in current is read,
 * and then calls applySound and applyAmpRelease for a part number. Parts count from 1 to 3, while
 * the arrays in current and the state count from 0. Outputs start from recognisable values, so a
 * test can tell a field that was written from one that was left alone.
 */
#include "ControllerRig.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace onenote_test;
using vornith::dsp::ZedudeZ1Parameters;

namespace
{
/** A small stand-in for the instrument's parameter conversion: parameter 0 (osc1.type) to
    row 1's type, and the preset's first value as the filter frequency, so a test can see which
    preset arrived. */
void smallConversion (const std::array<float, vornith::onenote::ulvo::presetParameterCount>& values, ZedudeZ1Parameters& p)
{
    p.rows[0].type = (int) values[0];
    p.filterFrequency = 1000.0 + values[0];
    // Both values are exact in binary floating point, which lets the tests compare them with
    // EXPECT_EQ.
    p.ampEnvelope.release = 1.25f;
    p.ampEnvelope.releaseCurve = 0.5f;
}

std::unique_ptr<Controller> playingWith (const StateText& state, Controller::PresetConversion conversion = smallConversion)
{
    auto controller = makeController (9, std::move (conversion));
    EXPECT_TRUE (controller->restoreState (state.text()));
    controller->collectBends = true;
    controller->prepare (48000.0);
    // The active flag is checked only after a block has run, and callers rely on this block before
    // they read current.
    runBlock (*controller, {}, 16);
    EXPECT_TRUE (controller->active);
    return controller;
}
} // namespace

TEST (OneNotePartSounds, MidiOnlyAndOutOfRangePartsChangeNothing)
{
    auto controller = playingWith (StateText {});
    ZedudeZ1Parameters params;
    const ZedudeZ1Parameters untouched;
    // 9 is a marker: if it is still there after the calls, applyAmpRelease wrote nothing.
    float release = 9.0f, curve = 9.0f;
    for (int part : { 1, 2, 3 })
    {
        controller->applySound (part, params);
        controller->applyAmpRelease (part, release, curve);
    }
    EXPECT_EQ (std::memcmp (&params.rows, &untouched.rows, sizeof (params.rows)), 0);
    EXPECT_EQ (params.filterFrequency, untouched.filterFrequency);
    EXPECT_EQ (release, 9.0f);

    StateText catalogueSounds;
    catalogueSounds.soundBankVersion = 0;
    auto withSounds = playingWith (catalogueSounds);
    // 0 and 4 lie just outside the valid parts 1 to 3. This state does carry sounds, so only the
    // part number can be the reason that nothing changes.
    for (int part : { 0, 4 })
    {
        withSounds->applySound (part, params);
        withSounds->applyAmpRelease (part, release, curve);
    }
    EXPECT_EQ (params.filterFrequency, untouched.filterFrequency);
    EXPECT_EQ (release, 9.0f);
}

TEST (OneNotePartSounds, GeneratedRecipesReachTheVoice)
{
    StateText state;
    state.soundBankVersion = 0;
    auto controller = playingWith (state);
    ASSERT_FALSE (controller->current.midiOnly);

    for (int part = 1; part <= 3; ++part)
    {
        const auto& recipe = controller->current.recipes[part - 1];
        ZedudeZ1Parameters params;
        params.drift = 0.25;   // not a part-sound field: kept
        controller->applySound (part, params);
        EXPECT_DOUBLE_EQ (params.filterFrequency, recipe.cutoff);
        // The recipe's amount is scaled so that 6 becomes 100; an amount of 3 should arrive as 50.
        EXPECT_NEAR (params.filterEnvAmount, recipe.envAmount * 100.0 / 6.0, 1e-4);
        EXPECT_FLOAT_EQ (params.ampEnvelope.release, recipe.release);
        EXPECT_EQ (params.filterModel, 0);
        EXPECT_EQ (params.rows[2].type, 5);
        EXPECT_EQ (params.drift, 0.25);

        // The curve starts at 7 because the expected result is 0: starting at 0 would hide a
        // missing write.
        float release = 0.0f, curve = 7.0f;
        controller->applyAmpRelease (part, release, curve);
        EXPECT_FLOAT_EQ (release, recipe.release);
        EXPECT_EQ (curve, 0.0f);
    }
}

TEST (OneNotePartSounds, ArtistPresetsUseTheGivenConversion)
{
    StateText state;
    state.soundBankVersion = 1;
    // Three different numbers, so a part that picked up another part's preset number asks for a
    // different preset.
    state.presetNumbers[0] = 0;
    state.presetNumbers[1] = 4;
    state.presetNumbers[2] = 10;
    auto controller = playingWith (state);
    for (int part = 1; part <= 3; ++part)
    {
        const auto* preset = vornith::onenote::ulvo::preset (static_cast<vornith::onenote::ulvo::Part> (part - 1),
                                                             state.presetNumbers[part - 1]);
        ASSERT_NE (preset, nullptr);
        ASSERT_TRUE (controller->current.presetApplied[part - 1]);
        ZedudeZ1Parameters params;
        controller->applySound (part, params);
        EXPECT_EQ (params.filterFrequency, 1000.0 + preset->values[0]);
        float release = 0.0f, curve = 0.0f;
        controller->applyAmpRelease (part, release, curve);
        EXPECT_EQ (release, 1.25f);
        EXPECT_EQ (curve, 0.5f);
    }

    // Without a conversion no preset can be built: the parts keep the instrument's sound.
    auto unconverted = playingWith (state, {});
    ZedudeZ1Parameters params;
    params.filterFrequency = 321.0;
    float release = 3.0f, curve = 3.0f;
    unconverted->applySound (1, params);
    unconverted->applyAmpRelease (1, release, curve);
    EXPECT_EQ (params.filterFrequency, 321.0);
    EXPECT_EQ (release, 3.0f);
}
