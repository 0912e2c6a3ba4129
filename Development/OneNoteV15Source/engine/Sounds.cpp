/*
 * Builds the synthesiser and effects settings of a scene from seeded random streams. A base recipe
 * per role is refined by soundV4, then optionally softened, while the effects come from a stream
 * of their own choosing. Most draws are peeked by fixed number and consumed together by one
 * advance, so the numbering and the advance count decide what later steps on the same stream
 * receive. The scene's pocket and effects mode must be set before its part sounds are built.
 */
#include "engine/Sounds.h"

#include <algorithm>

namespace tralvek
{
namespace
{
constexpr float fxDepthByMode[] = { 4.0f, 8.0f, 2.0f, 1.0f, 6.0f, 3.0f };
constexpr float timeByMode[] = { 0.5f, 0.75f, 1.0f, 1.5f, 1.0f / 3.0f, 0.25f };

// Keeps an out-of-range mode inside the six-entry depth table.
int modeIndex (int mode) { return std::clamp (mode, 0, 5); }

void setRoute (SoundRecipe& r, int index, int source, int destination, float amount, bool enabled)
{
    r.routes[index] = { source, destination, amount, enabled };
}
} // namespace

SoundRecipe recipe (Block role, Rng& rng)
{
    SoundRecipe r;
    r.attack = 0.01f; r.decay = 0.2f; r.sustain = 0.6f; r.resonance = 0.1f; r.envAmount = 1.0f;
    r.envDecay = 0.3f; r.noise = 0.0f; r.pitchAmount = 0.0f; r.pitchDecay = 0.05f; r.modRate = 0.3f;
    r.modDepth = 0.1f; r.modMix = 0.12f; r.detune = 0.0f; r.fxStyle = 0; r.fxDepth = 0.0f; r.gain = 1.0f;
    r.mono = false; r.routeCount = 0;
    for (auto& route : r.routes)
        route = ModRoute {};

    // Draws 1 to 4 are read for every role, even where a branch below replaces the result, so the
    // role-specific draws start at 5.
    r.wave = (int) (rng.peek (1) % 4);
    r.pan = (rng.peekUnit (2) - 0.5f) * 0.5f;
    r.cutoff = 1500.0f + 4500.0f * rng.peekUnit (3);
    r.release = 0.18f + 0.4f * rng.peekUnit (4);
    r.level = 0.13f;

    float envelopeDecay = 0.3f;
    // Must equal the highest draw read in the chosen branch; Pattern reads no extra draw and stays
    // at 4.
    std::uint32_t used = 4;
    if (role == Block::Chords)
    {
        r.wave = 2;
        r.attack = 0.025f; r.decay = 0.3f; r.sustain = 0.45f; r.release = 0.8f;
        r.cutoff = 1600.0f + 1800.0f * rng.peekUnit (5);
        r.level = 0.095f;
        r.detune = 4.0f;
        used = 5;
    }
    else if (role == Block::Bass)
    {
        r.wave = (rng.peek (5) & 1u) != 0 ? 0 : 2;
        r.mono = true;
        r.cutoff = 500.0f + 900.0f * rng.peekUnit (6);
        r.attack = 0.004f; r.decay = 0.17f; r.sustain = 0.5f; r.release = 0.12f;
        r.level = 0.26f; r.pan = 0.17f;
        r.modDepth = 0.0f; r.modMix = 0.015f;
        envelopeDecay = 0.17f;
        used = 6;
    }
    else if (role == Block::Pattern)
    {
        r.wave = 2;
        r.attack = 0.005f; r.decay = 0.13f; r.sustain = 0.15f; r.release = 0.14f;
        r.level = 0.12f;
        r.modDepth = 0.3f;
        r.cutoff = 2500.0f;
        envelopeDecay = 0.13f;
    }
    // Moves past the peeked draws so that the next step on this stream does not reuse them.
    rng.advance (used);

    r.envDecay = std::max (envelopeDecay, 0.06f);
    r.routeCount = 2;
    setRoute (r, 0, 0, 0, 0.22f, true);
    // This route carries the envelope amount but is stored disabled.
    setRoute (r, 1, 2, 0, r.envAmount, false);
    return r;
}

// Draw numbers restart at 1 after the base recipe has consumed its own. A Bass uses 6 + 6 = 12
// draws in all, Chords 5 + 15 = 20 and Pattern 4 + 12 = 16, with one more for Chords or Pattern in
// pocket 5.
SoundRecipe soundV4 (Block role, int pocket, int fxMode, Rng& rng)
{
    SoundRecipe r = recipe (role, rng);
    r.fxDepth = fxDepthByMode[modeIndex (fxMode)];
    // Six modes fold onto four styles, so modes 4 and 5 reuse styles 0 and 1.
    r.fxStyle = modeIndex (fxMode) % 4;
    r.gain = 1.15f + 1.5f * rng.peekUnit (1);
    r.resonance = 0.12f + 0.26f * rng.peekUnit (2);
    r.detune = 3.0f + 9.0f * rng.peekUnit (3);
    r.modDepth = 0.16f + 0.22f * rng.peekUnit (4);
    r.modMix = 0.12f + 0.22f * rng.peekUnit (5);

    // Bass replaces the gain, resonance, detune and modulation just drawn and returns early. Draws
    // 1 to 5 are still consumed, which is why its gain uses draw 6.
    if (role == Block::Bass)
    {
        r.sustain = 0.85f; r.release = 0.075f; r.detune = 0.0f;
        r.gain = 1.1f + 0.6f * rng.peekUnit (6);
        r.resonance = 0.08f; r.fxStyle = 0; r.fxDepth = 8.0f; r.modDepth = 0.0f; r.modMix = 0.0f;
        r.level = 0.21f; r.pan = 0.0f;
        r.routeCount = 2;
        setRoute (r, 0, 0, 0, 0.25f, true);
        setRoute (r, 1, 2, 0, 0.45f, false);
        rng.advance (6);
        return r;
    }

    // The last draw used before the routes: 8 here, 11 for Chords. The route amounts follow at
    // base + 1 to base + 4, so Pattern reads 9 to 12 and Chords 12 to 15.
    std::uint32_t base = 8;
    if (role == Block::Chords)
    {
        r.wave = (int) (rng.peek (6) % 3) + 1;
        r.attack = 0.025f + 0.085f * rng.peekUnit (7);
        r.sustain = 0.58f + 0.22f * rng.peekUnit (8);
        r.release = 0.25f + 0.65f * rng.peekUnit (9);
        r.level = 0.065f;
        r.cutoff = 950.0f + 2600.0f * rng.peekUnit (10);
        r.envAmount = 0.5f + 0.8f * rng.peekUnit (11);
        base = 11;
    }
    else
    {
        r.wave = 2 - (int) (rng.peek (6) % 2);
        r.modDepth = 0.22f + 0.18f * rng.peekUnit (7);
        r.level = 0.105f;
        r.cutoff = 1800.0f + 4200.0f * rng.peekUnit (8);
    }

    r.routeCount = 5;
    setRoute (r, 0, 0, 0, 0.55f + 1.15f * rng.peekUnit (base + 1), true);
    setRoute (r, 1, 2, 0, r.envAmount, false);
    setRoute (r, 2, 1, 2, 0.15f + 0.32f * rng.peekUnit (base + 2), true);
    setRoute (r, 3, 1, 1, 0.03f + 0.11f * rng.peekUnit (base + 3), true);
    std::uint32_t used = base + 4;
    if (fxMode == 2 || fxMode == 3 || pocket == 5)
    {
        // The amount lies between -7 and -3 and the route is stored disabled. It still fills slot
        // 4, because routeCount is 5 on both paths.
        setRoute (r, 4, 0, 3, -(3.0f + 4.0f * rng.peekUnit (base + 4)), false);
        if (pocket == 5)
        {
            // Replaces the gain drawn earlier, using one draw beyond the routes; the cutoff is
            // raised by a quarter without a draw.
            r.gain = 2.2f + 1.2f * rng.peekUnit (base + 5);
            r.cutoff *= 1.25f;
            used = base + 5;
        }
    }
    else
    {
        setRoute (r, 4, 0, 2, 0.12f + 0.2f * rng.peekUnit (base + 4), true);
    }
    rng.advance (used);
    return r;
}

EffectsRecipe effectsV4 (int pocket, Rng& rng)
{
    EffectsRecipe fx;
    // pick advances the stream itself, so the peeks below count from the state after it. Its
    // result stays within 0 to 5, which keeps the time table lookup in range.
    fx.mode = (int) rng.pick (6);
    fx.time = timeByMode[fx.mode];
    fx.mix = 0.35f + 0.65f * rng.peekUnit (1);
    fx.decay = 0.58f + 0.23f * rng.peekUnit (2);
    fx.feedback = 0.25f + 0.32f * rng.peekUnit (3);
    fx.tone = 1200.0f + 6500.0f * rng.peekUnit (4);
    fx.spread = 0.35f + 0.5f * rng.peekUnit (5);
    fx.scale = 0.65f + 0.8f * rng.peekUnit (6);
    std::uint32_t used = 6;
    if (pocket == 3)
        fx.feedback *= 0.8f;
    if (pocket == 5)
    {
        // Replaces the tone from draw 4 with a brighter range from draw 7; the decay cap applies
        // after its own draw.
        fx.tone = 2200.0f + 7000.0f * rng.peekUnit (7);
        fx.decay = std::min (fx.decay, 0.72f);
        used = 7;
    }
    rng.advance (used);
    return fx;
}

void soften (SoundRecipe& sound, const SoftenRule& rule, Rng& rng)
{
    // Gain must be drawn before cutoff, as swapping the two lines would exchange their random
    // values. With classicSoften and u = 0.5 the gain becomes 1.325.
    sound.gain = rng.unit() * rule.gainSpan + rule.gainBase;
    sound.resonance = std::min (sound.resonance, rule.resonanceCap);
    sound.cutoff = rng.unit() * rule.cutoffSpan + rule.cutoffBase;
    sound.modDepth *= rule.modDepthScale;
    sound.modMix *= rule.modMixScale;
    // Clamping the stored count keeps the loop inside the route array. Disabled routes are scaled
    // as well.
    const int routes = std::clamp (sound.routeCount, 0, maxRoutes);
    for (int i = 0; i < routes; ++i)
        sound.routes[i].amount *= rule.routeScale;
}

EffectsRecipe shortTailEffects (int pocket, Rng& rng, float feedbackScale)
{
    auto fx = effectsV4 (pocket, rng);
    fx.feedback *= feedbackScale;
    fx.decay = std::min (fx.decay, 0.72f);
    return fx;
}

void patternEnvelope (SoundRecipe& sound, float level, float attack, float decay, float sustain, float release)
{
    sound.level = level;
    sound.attack = attack;
    sound.decay = decay;
    sound.sustain = sustain;
    sound.release = release;
}

void fixedRoleSounds (Scene& scene, std::uint64_t seed, const PartSoundMasks& masks, SoundShaping shape)
{
    // Separate streams mean that a change in the number of draws for one part leaves the other two
    // sounds unchanged.
    Rng chordsRng (seed ^ masks.chords), bassRng (seed ^ masks.bass), patternRng (seed ^ masks.pattern);
    Part& a = scene.parts[0];
    a.role = Block::Chords;
    a.layers = 1;
    a.sound = soundV4 (Block::Chords, scene.pocket, scene.fx.mode, chordsRng);
    // Shaping continues on the stream soundV4 has just advanced, so it must come after it. Bass
    // gets no shaping.
    shape (a.sound, chordsRng);
    Part& b = scene.parts[1];
    b.role = Block::Bass;
    b.layers = 2;
    b.sound = soundV4 (Block::Bass, scene.pocket, scene.fx.mode, bassRng);
    Part& c = scene.parts[2];
    c.role = Block::Pattern;
    c.layers = 4;
    c.sound = soundV4 (Block::Pattern, scene.pocket, scene.fx.mode, patternRng);
    shape (c.sound, patternRng);
}
} // namespace tralvek
