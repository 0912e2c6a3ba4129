#pragma once

#include "engine/SceneTypes.h"

#include <cstdint>
#include <vector>

namespace tralvek::exact15
{
/** One stretch of time during which the Chords and Bass notes sounding throughout do not change. */
struct Slice
{
    std::int32_t start;
    std::int32_t end;
    std::uint32_t chordMask;
    std::uint8_t allowed[121]; // per pitch -60..60: in the key scale or the chord
    std::uint8_t avoid[121];   // per pitch: a semitone (or a ninth) against a chord or bass note
    std::int32_t weight[121];  // per pitch: crowding cost per tick
};

/** The exact-time harmony of a scene's written Chords and Bass in the natural minor on key. */
std::vector<Slice> timeline (const Scene& scene, int key);

/** Index of the first slice that ends after tick (slices are in time order). */
std::size_t firstSliceEndingAfter (const std::vector<Slice>& slices, int tick);
} // namespace tralvek::exact15
