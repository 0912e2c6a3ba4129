#pragma once

#include <cstdint>

namespace tralvek
{
/** Ticks per quarter note and per 4/4 bar; every phrase time is counted in these. */
constexpr int ticksPerQuarter = 960;
constexpr int ticksPerBar = 3840;
/** The longest phrase any version writes (eight bars); note emission clips here. */
constexpr int maxPhraseTicks = 30720;
constexpr int maxNotes = 512;
constexpr int maxCells = 32;
constexpr int maxRoutes = 8;

/** Part roles. Only Lead, Bass, Chords, Pattern and Countermelody are playable. */
enum class Block : std::uint32_t
{
    Lead = 0, Bass = 1, Chords = 2, Percs = 3, Drone = 4, Texture = 5, AccentRun = 6,
    AccentStutter = 7, Pattern = 8, Plucks = 9, Pad = 10, Pulse = 11, Countermelody = 12,
    Swell = 13, ReverseAccent = 14, TransitionFx = 15
};

struct Note
{
    std::int32_t ordinal = 0;
    std::int32_t start = 0;
    std::int32_t length = 240;
    std::int32_t pitch = 0;     // semitones relative to the played root
    float velocity = 0.7f;
    bool openGate = false;
};

struct HarmonicCell
{
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t degree = 0;    // natural-minor degree of the chord
    std::uint32_t mask = 0;     // bit n: pitch class n above the tonic sounds
    std::int32_t root = -1;     // pitch class of the chord root, -1 unset
};

struct ModRoute
{
    std::int32_t source = 0;
    std::int32_t destination = 0;
    float amount = 0.0f;
    bool enabled = true;
};

struct SoundRecipe
{
    std::int32_t wave = 0;
    float attack = 0.01f;
    float decay = 0.2f;
    float sustain = 0.6f;
    float release = 0.3f;
    float cutoff = 3500.0f;
    float resonance = 0.1f;
    float envAmount = 1.0f;
    float envDecay = 0.3f;
    float noise = 0.0f;
    float pitchAmount = 0.0f;
    float pitchDecay = 0.05f;
    float level = 0.2f;
    float pan = 0.0f;
    float modRate = 0.3f;
    float modDepth = 0.1f;
    float modMix = 0.12f;
    float detune = 0.0f;
    std::int32_t fxStyle = 0;
    float fxDepth = 0.0f;
    float gain = 1.0f;
    bool mono = false;
    std::int32_t routeCount = 0;
    ModRoute routes[maxRoutes] {};
};

struct EffectsRecipe
{
    float time = 0.75f;
    float feedback = 0.28f;
    float tone = 6500.0f;
    float mix = 1.0f;
    float decay = 0.73f;
    float spread = 0.65f;
    float scale = 1.0f;
    std::int32_t mode = 0;
};

struct Part
{
    Block role = Block::Lead;
    std::int32_t lo = 0;
    std::int32_t hi = 24;
    std::int32_t count = 0;
    std::int32_t layers = 1;
    bool locked = false;
    bool rangeLocked = false;
    SoundRecipe sound {};
    Note notes[maxNotes] {};
};

/** A whole generated phrase: fixed size and pointer free, so it is copied and compared by value. */
struct Scene
{
    EffectsRecipe fx {};
    std::uint64_t seed = 1;
    std::int32_t format = 1;
    std::int32_t version = 9;
    std::int32_t bars = 4;
    std::int32_t harmony = 0;
    std::int32_t pocket = 0;
    std::int32_t profile = 0;
    std::int32_t cellCount = 0;
    std::int32_t colorCell = -1;
    std::int32_t sourceBars = 0;
    std::int32_t patternBars = 0;
    std::int32_t pattern = 0;
    std::int32_t patternStyle = 0;
    std::int32_t patternRate = 480;
    std::int32_t motif = 0;
    std::int32_t color = 0;
    std::int32_t category = -1;
    bool marked = false;
    float swing = 0.5f;
    HarmonicCell cells[maxCells] {};
    Part parts[3] {};

    Scene() = default;
};

struct Request
{
    std::uint64_t seed = 0;
    const Scene* scene = nullptr;   // existing scene whose locks are honoured
    std::int32_t rolePart = -1;
    Block roleBlock = Block::Lead;
    std::int32_t bars = 0;
    std::int32_t version = 15;
    std::int32_t category = -1;
};

/** A note of a built-in source phrase table. */
struct SourceNote
{
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;   // MIDI scale 0..127
};

struct PhraseMetrics
{
    double overlap = 0.0;
    double sustainShare = 0.0;
    std::int32_t answersEarly = 0;
    std::int32_t answersLate = 0;
    bool arpeggio = false;
};

bool operator== (const Note&, const Note&);
bool operator== (const HarmonicCell&, const HarmonicCell&);
bool operator== (const ModRoute&, const ModRoute&);
bool operator== (const SoundRecipe&, const SoundRecipe&);
bool operator== (const EffectsRecipe&, const EffectsRecipe&);
bool operator== (const Part&, const Part&);
bool operator== (const Scene&, const Scene&);
} // namespace tralvek
