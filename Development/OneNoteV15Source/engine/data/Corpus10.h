#pragma once

#include "engine/SceneTypes.h"

// Version 10 source material: four-bar harmonic timelines, colour chords and arpeggio motifs.
namespace tralvek::corpus10
{
struct Harmony
{
    std::int32_t id;        // harmony family; decides the mood a stored seed belongs to
    std::int32_t cellCount;
    HarmonicCell cells[16];
};
constexpr int harmonyCount = 46;
extern const Harmony harmonies[harmonyCount];

struct ChordShape
{
    std::int32_t id;
    std::int32_t degree;
    std::uint32_t mask;
    std::int32_t count;
    std::int32_t root;
    std::int32_t pitches[8];
};
constexpr int chordShapeCount = 14;
extern const ChordShape chordShapes[chordShapeCount];

struct Motif
{
    std::int32_t family;
    std::int32_t count;
    std::int32_t length; // loop length in ticks
    std::int32_t step;   // grid step in ticks
    SourceNote notes[32];
};
constexpr int motifCount = 9;
extern const Motif motifs[motifCount];
/** The pockets version 10 and later draw from. */
extern const std::int32_t pockets[5];
} // namespace tralvek::corpus10
