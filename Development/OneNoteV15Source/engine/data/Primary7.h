#pragma once

#include <cstdint>

// Version 9 source material: the eleven harmonic timelines, the pattern rows,
// the 28 arpeggio motifs and the pattern step choices.
namespace tralvek::primary7
{
struct HarmonyRow
{
    std::int32_t count;
    std::int32_t cells[8][4]; // start, length, degree, mask
};
constexpr int harmonyCount = 11;
extern const HarmonyRow harmony[harmonyCount];

constexpr int patternCount = 10;
/** Ten values per row; version 9 reads only the last, the mask of half-bars that may start a figure. */
extern const std::int32_t patterns[patternCount][10];
} // namespace tralvek::primary7

namespace tralvek::arp9corpus
{
struct MotifEvent
{
    std::int32_t start, length, degree, velocity;
};
struct Motif
{
    std::int32_t group;    // the pattern row the motif belongs to
    std::int32_t count;    // events used
    std::int32_t division; // ticks of one motif step
    std::int32_t span;     // ticks of the whole motif
    MotifEvent events[8];
};
constexpr int motifCount = 28;
extern const Motif motifs[motifCount];
} // namespace tralvek::arp9corpus

namespace tralvek::pattern8model
{
/** Pattern step choices; the first 39 are drawn from. */
extern const std::int32_t rates[40];
} // namespace tralvek::pattern8model
