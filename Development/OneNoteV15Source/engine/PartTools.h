#pragma once

#include "engine/SceneTypes.h"

#include <string>
#include <utility>

namespace tralvek
{
/** Sorts the notes in use by start, then pitch, and renumbers ordinals 1..count. */
void normalize (Part& part);
/** Moves a part by whole octaves into lo..hi (the smallest move, down before up). */
bool fit (Part& part, int lo, int hi);
/** Sets and locks a part's range, moving its notes when they belong to the part. */
bool changeRange (Scene& scene, int part, int lo, int hi, std::string& error);
/** (lowest, highest) MIDI root at which every note of the scene stays within 0..127. */
std::pair<int, int> rootBounds (const Scene& scene);

/** Appends a note when room is left; returns false when the part is full. */
bool appendNote (Part& part, int start, int length, int pitch, float velocity);
/** Empties a part and restores every note slot to the default note. */
void clearNotes (Part& part);

/** Part B from the harmony, in -36..-13: one note per cell at the pitch `pitchOf` names, a cell
    repeating the pitch before it lengthening that note instead. */
void bassFromCells (Scene& scene, int (*pitchOf) (const HarmonicCell& cell));
} // namespace tralvek
