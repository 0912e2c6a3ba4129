/*
 * Checks how sounds and effects are drawn from the random generator and how a recipe reaches the
 * voice engine. The drawing tests start from a fixed state and recompute each expected value from
 * the position of its draw; since a draw moves the state on by a constant, the final state also
 * shows how many were taken. An added, dropped or reordered draw therefore fails even where the
 * fixed fields still match. The later tests follow a recipe through voiceSoundFor, which works out
 * rows, filter and envelopes, and writeVoiceSound, which stores them in a record without touching
 * its other fields.
 */
#include "engine/PartVoiceSound.h"
#include "engine/Sounds.h"

#include "DSP/Common/SplitMix64.h"
#include "DSP/VoiceParameters.h"

#include <gtest/gtest.h>

using namespace tralvek;

namespace
{
// The distance between two successive states, so n draws after start the state is start + n *
// golden, wrapping at 64 bits.
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;

/** The k-th SplitMix64 output after state s, computed without the generator under test. */
std::uint64_t o (std::uint64_t s, int k) { return vornith::dsp::SplitMix64::mix (s + golden * (std::uint64_t) k); }
// Dropping 40 bits leaves 24, which a float holds exactly, and the factor is 1 / 2^24. The result
// lies in [0, 1): its largest value is 16777215 / 16777216. With more bits kept, rounding could
// reach 1.
float u (std::uint64_t s, int k) { return (float) (o (s, k) >> 40) * (1.0f / 16777216.0f); }

constexpr std::uint64_t start = 0x0123456789ABCDEFull;
} // namespace

// Only draws 2 and 5 are checked by value: pan falls in -0.25 to 0.25 and cutoff in 1600 to 3400.
// The state check covers the number of the others.
TEST (Recipe, ChordsDrawsFiveValues)
{
    Rng rng (start);
    const auto r = recipe (Block::Chords, rng);
    EXPECT_EQ (rng.state, start + 5 * golden);
    EXPECT_EQ (r.wave, 2);
    EXPECT_EQ (r.pan, (u (start, 2) - 0.5f) * 0.5f);
    EXPECT_EQ (r.cutoff, 1600.0f + 1800.0f * u (start, 5));
    EXPECT_EQ (r.release, 0.8f);
    EXPECT_EQ (r.level, 0.095f);
    EXPECT_EQ (r.detune, 4.0f);
    EXPECT_EQ (r.envDecay, 0.3f);
    // Fatal, because the lines below read both routes. The second is counted although it is
    // switched off.
    ASSERT_EQ (r.routeCount, 2);
    EXPECT_EQ (r.routes[0].amount, 0.22f);
    EXPECT_TRUE (r.routes[0].enabled);
    EXPECT_EQ (r.routes[1].source, 2);
    EXPECT_FALSE (r.routes[1].enabled);
}

TEST (Recipe, BassDrawsSixAndPatternFour)
{
    Rng bassRng (start);
    const auto bass = recipe (Block::Bass, bassRng);
    EXPECT_EQ (bassRng.state, start + 6 * golden);
    // The lowest bit of the fifth draw picks the wave: odd gives 0, even gives 2.
    EXPECT_EQ (bass.wave, (o (start, 5) & 1) ? 0 : 2);
    EXPECT_EQ (bass.cutoff, 500.0f + 900.0f * u (start, 6));
    EXPECT_TRUE (bass.mono);
    EXPECT_EQ (bass.pan, 0.17f);
    EXPECT_EQ (bass.envDecay, 0.17f);

    // A new generator at the same start, so the pattern's draws count from 1 again and not from
    // the bass's seventh.
    Rng patternRng (start);
    const auto pattern = recipe (Block::Pattern, patternRng);
    EXPECT_EQ (patternRng.state, start + 4 * golden);
    EXPECT_EQ (pattern.cutoff, 2500.0f);
    EXPECT_EQ (pattern.release, 0.14f);
    EXPECT_EQ (pattern.modDepth, 0.3f);
}

TEST (SoundV4, BassIgnoresPocketAndEffectsMode)
{
    // Each of the six combinations begins at the same state and must meet the same expectations,
    // so neither argument may change a checked value or the number of draws: six for the recipe
    // and six more here.
    for (int mode : { 0, 3, 5 })
        for (int pocket : { 0, 5 })
        {
            Rng rng (start);
            const auto r = soundV4 (Block::Bass, pocket, mode, rng);
            const std::uint64_t s = start + 6 * golden; // after the recipe
            EXPECT_EQ (rng.state, s + 6 * golden);
            EXPECT_EQ (r.fxDepth, 8.0f);
            EXPECT_EQ (r.fxStyle, 0);
            EXPECT_EQ (r.gain, 1.1f + 0.6f * u (s, 6));
            EXPECT_EQ (r.routeCount, 2);
            EXPECT_EQ (r.routes[1].amount, 0.45f);
            EXPECT_EQ (r.detune, 0.0f);
        }
}

TEST (SoundV4, ChordsRoutesFollowEffectsModeAndPocket)
{
    const std::uint64_t s = start + 5 * golden; // after the Chords recipe
    {
        Rng rng (start);
        const auto r = soundV4 (Block::Chords, 0, 0, rng);
        EXPECT_EQ (rng.state, s + 15 * golden);
        EXPECT_EQ (r.fxDepth, 4.0f);
        // The remainder is 0, 1 or 2, so the wave is 1, 2 or 3 and 0 cannot occur.
        EXPECT_EQ (r.wave, (int) (o (s, 6) % 3) + 1);
        EXPECT_EQ (r.envAmount, 0.5f + 0.8f * u (s, 11));
        ASSERT_EQ (r.routeCount, 5);
        // The route repeats the drawn envelope amount, so the two have to be set together.
        EXPECT_EQ (r.routes[1].amount, r.envAmount);
        EXPECT_EQ (r.routes[4].destination, 2);
        EXPECT_EQ (r.routes[4].amount, 0.12f + 0.2f * u (s, 15));
        EXPECT_TRUE (r.routes[4].enabled);
    }
    {
        Rng rng (start);
        const auto r = soundV4 (Block::Chords, 0, 2, rng);
        EXPECT_EQ (r.fxStyle, 2);
        EXPECT_EQ (r.routes[4].destination, 3);
        // The same fifteenth draw as in mode 0, but scaled to between -3 and -7 and sent to
        // another destination. It is taken even though the route is off, which keeps the draw
        // count equal between these modes.
        EXPECT_EQ (r.routes[4].amount, -(3.0f + 4.0f * u (s, 15)));
        EXPECT_FALSE (r.routes[4].enabled);
        EXPECT_EQ (rng.state, s + 15 * golden);
    }
    {
        Rng rng (start);
        const auto plain = soundV4 (Block::Chords, 0, 2, rng);
        // Starts where the plain sound did, so the two share their draws and the cutoffs differ by
        // the factor 1.25 alone. The sixteenth draw, used for the gain, comes last and so leaves
        // the earlier ones in place.
        Rng rageRng (start);
        const auto rage = soundV4 (Block::Chords, 5, 4, rageRng);
        EXPECT_EQ (rageRng.state, s + 16 * golden);
        EXPECT_EQ (rage.gain, 2.2f + 1.2f * u (s, 16));
        EXPECT_EQ (rage.cutoff, plain.cutoff * 1.25f);
        EXPECT_EQ (rage.fxStyle, 0);
        EXPECT_EQ (rage.fxDepth, 6.0f);
    }
}

TEST (SoundV4, PatternDrawsItsOwnWaveAndCutoff)
{
    const std::uint64_t s = start + 4 * golden;
    Rng rng (start);
    const auto r = soundV4 (Block::Pattern, 1, 1, rng);
    EXPECT_EQ (rng.state, s + 12 * golden);
    // Gives 2 for an even draw and 1 for an odd one.
    EXPECT_EQ (r.wave, 2 - (int) (o (s, 6) % 2));
    EXPECT_EQ (r.level, 0.105f);
    // Replaces the fixed 2500 of the Pattern recipe with a drawn value between 1800 and 6000.
    EXPECT_EQ (r.cutoff, 1800.0f + 4200.0f * u (s, 8));
    EXPECT_EQ (r.routes[0].amount, 0.55f + 1.15f * u (s, 9));
}

TEST (EffectsV4, DrawsFromTheStateAfterThePick)
{
    Rng reference (start);
    // Running pick on a second generator yields both the expected mode and the state after it, so
    // the test need not assume how many draws pick takes.
    const int mode = (int) reference.pick (6);
    const std::uint64_t s = reference.state;
    const float times[] = { 0.5f, 0.75f, 1.0f, 1.5f, 1.0f / 3.0f, 0.25f };

    Rng rng (start);
    const auto fx = effectsV4 (0, rng);
    EXPECT_EQ (fx.mode, mode);
    EXPECT_EQ (fx.time, times[mode]);
    EXPECT_EQ (fx.mix, 0.35f + 0.65f * u (s, 1));
    EXPECT_EQ (fx.scale, 0.65f + 0.8f * u (s, 6));
    EXPECT_EQ (rng.state, s + 6 * golden);

    Rng tense (start);
    // The factor applies to the finished value: 0.25 to 0.57 becomes 0.2 to 0.456.
    EXPECT_EQ (effectsV4 (3, tense).feedback, (0.25f + 0.32f * u (s, 3)) * 0.8f);
    Rng rage (start);
    // This case takes a seventh draw for the tone, between 2200 and 9200, after the six common
    // ones.
    const auto loud = effectsV4 (5, rage);
    EXPECT_EQ (loud.tone, 2200.0f + 7000.0f * u (s, 7));
    EXPECT_LE (loud.decay, 0.72f);
    EXPECT_EQ (rage.state, s + 7 * golden);
}

namespace
{
// The voice record's field names, as the voice engine lays them out.
struct TestRow
{
    // The defaults differ from what the writing test expects for type, octave, copies and rowMode,
    // so a field that is not written is noticed. The wavetable value 6 must survive.
    int type = 1; int octave = 2; double semitone = 3; double fineCents = 4; double pan = 0.3; int copies = 4;
    double unison = 0.5; double spread = 7; double level = 1; int rowMode = 1; int wavetable = 6;
    float wavetablePosition = 0.25f;
};
// No time in the recipe below comes near 9, so a 9 left in an envelope marks it as unwritten.
struct TestEnvelope
{
    float attack = 9, decay = 9, sustain = 9, release = 9, attackCurve = 0.5f, decayCurve = 0.5f, releaseCurve = 0.5f;
};
// writeVoiceSound takes this type as well as the engine's record, so it relies on member names and
// not on one type. Renaming a member here breaks that match.
struct TestVoiceRecord
{
    TestRow rows[3];
    double drift = 0.42;
    double filterFrequency = 0, filterResonance = 0, filterDrive = 0, filterEnvAmount = 0;
    int filterModel = 2;
    int oscillatorFilterB[3] { 1, 1, 1 };
    bool oscillatorFilterC[3] { true, true, true };
    TestEnvelope ampEnvelope, filterEnvelope, filter2Envelope;
    int filterEnvSource = 4;
};
} // namespace

TEST (PartVoiceSound, WaveMapsToTheVoiceOscillatorTypes)
{
    // Waves 0 to 3 map in this order; values outside are held at the ends, so 9 acts as 3 and -3
    // as 0.
    const int expected[] = { 7, 0, 1, 2 };
    for (int wave = 0; wave < 4; ++wave)
        EXPECT_EQ (oscillatorTypeForWave (wave), expected[wave]);
    EXPECT_EQ (oscillatorTypeForWave (9), 2);
    EXPECT_EQ (oscillatorTypeForWave (-3), 7);
}

TEST (PartVoiceSound, DetuneSpreadsRowsOneAndTwo)
{
    SoundRecipe recipe;
    recipe.detune = 12.0f;
    recipe.level = 0.2f;
    recipe.envAmount = 6.0f;
    const auto sound = voiceSoundFor (recipe, 3.5f);
    EXPECT_DOUBLE_EQ (sound.rows[0].fineCents, -6.0);
    EXPECT_DOUBLE_EQ (sound.rows[1].fineCents, 6.0);
    // The float is widened before the product. A plain 0.2 is a different double from 0.2f, and
    // the comparison allows only a few units in the last place.
    EXPECT_DOUBLE_EQ (sound.rows[0].level, 3.0 * (double) 0.2f);
    EXPECT_DOUBLE_EQ (sound.rows[1].level, 1.5 * (double) 0.2f);
    EXPECT_DOUBLE_EQ (sound.filterEnvAmount, 100.0);
    EXPECT_DOUBLE_EQ (sound.filterDrive, 3.5);
    EXPECT_EQ (sound.rows[2].type, 5);

    // Without detune the second row is silenced.
    recipe.detune = 0.0f;
    EXPECT_DOUBLE_EQ (voiceSoundFor (recipe, 0.0f).rows[1].level, 0.0);
}

TEST (PartVoiceSound, WritingOverwritesOnlyTheSoundFields)
{
    SoundRecipe recipe;
    recipe.wave = 1;
    recipe.detune = 8.0f;
    recipe.noise = 0.5f;
    recipe.level = 0.1f;
    recipe.pan = -0.25f;
    recipe.cutoff = 1234.0f;
    recipe.attack = 0.02f;
    recipe.envDecay = 0.4f;
    recipe.release = 0.6f;
    TestVoiceRecord record;
    writeVoiceSound (voiceSoundFor (recipe, 2.0f), record);

    EXPECT_EQ (record.rows[0].type, 0);
    EXPECT_EQ (record.rows[0].octave, 0);
    EXPECT_EQ (record.rows[0].copies, 1);
    EXPECT_EQ (record.rows[0].rowMode, 0);
    EXPECT_EQ (record.rows[0].wavetable, 6); // kept, and copied to row 2 with the rest of row 1
    EXPECT_EQ (record.rows[1].wavetable, 6);
    EXPECT_EQ (record.rows[1].type, 0);
    EXPECT_DOUBLE_EQ (record.rows[1].fineCents, 4.0);
    EXPECT_DOUBLE_EQ (record.rows[1].pan, (double) -0.25f);
    EXPECT_EQ (record.rows[2].type, 5);
    // The third row carries the noise: level times noise, here about 0.05.
    EXPECT_DOUBLE_EQ (record.rows[2].level, (double) 0.1f * (double) 0.5f);
    EXPECT_EQ (record.rows[2].wavetable, 6);
    EXPECT_DOUBLE_EQ (record.filterFrequency, 1234.0);
    EXPECT_EQ (record.filterModel, 0);
    EXPECT_EQ (record.oscillatorFilterB[2], 0);
    EXPECT_FALSE (record.oscillatorFilterC[0]);
    EXPECT_FLOAT_EQ (record.ampEnvelope.attack, 0.02f);
    EXPECT_EQ (record.ampEnvelope.releaseCurve, 0.0f);
    // The filter attack is fixed and does not follow the recipe's 0.02. Decay comes from envDecay,
    // while release is shared with the amplitude envelope.
    EXPECT_FLOAT_EQ (record.filterEnvelope.attack, 0.001f);
    EXPECT_FLOAT_EQ (record.filterEnvelope.decay, 0.4f);
    EXPECT_EQ (record.filterEnvelope.sustain, 0.0f);
    EXPECT_FLOAT_EQ (record.filterEnvelope.release, 0.6f);
    EXPECT_EQ (record.filterEnvSource, 1);
    EXPECT_DOUBLE_EQ (record.drift, 0.42);                  // not a sound field
    EXPECT_EQ (record.filter2Envelope.attack, 9.0f);       // not a sound field
}

TEST (PartVoiceSound, WritesTheVoiceEnginesOwnRecord)
{
    SoundRecipe recipe;
    recipe.wave = 2;
    recipe.cutoff = 2500.0f;
    recipe.release = 0.8f;

    vornith::dsp::ZedudeZ1Parameters record;
    record.drift = 0.3;
    record.filter2Frequency = 777.0;
    // Set to values the writer must clear. These members are std::array here and plain arrays in
    // TestVoiceRecord, so the writer has to cope with both.
    record.oscillatorFilterB = { 1, 1, 1 };
    record.oscillatorFilterC = { true, false, true };

    writeVoiceSound (voiceSoundFor (recipe, 0.0f), record);

    EXPECT_EQ (record.rows[0].type, oscillatorTypeForWave (2));
    EXPECT_DOUBLE_EQ (record.filterFrequency, 2500.0);
    EXPECT_FLOAT_EQ (record.ampEnvelope.release, 0.8f);
    EXPECT_EQ (record.filterEnvSource, 1);
    // The outer parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ (record.oscillatorFilterB, (std::array<std::int32_t, 3> { 0, 0, 0 }));
    EXPECT_EQ (record.oscillatorFilterC, (std::array<bool, 3> { false, false, false }));
    EXPECT_DOUBLE_EQ (record.drift, 0.3);              // not a sound field
    EXPECT_DOUBLE_EQ (record.filter2Frequency, 777.0); // not a sound field
}
