#pragma once

#include "engine/SceneTypes.h"

// Version 15 source phrases: the version 13 material of the moods 1..5 plus added records.
namespace tralvek::corpus15
{
struct Phrase
{
    std::int32_t id;
    std::int32_t category;
    std::int32_t bars;
    std::int32_t noteCount;
    std::int32_t cellCount;
    std::uint8_t harmonySource;
    std::uint8_t addition;     // added for version 15, no version 13 lineage
    std::uint8_t rootRelative; // pattern pitches are offsets above the current cell's root
    std::int32_t lineage;      // the version 13 record it derives from, -1 for additions
    std::int32_t variety;
    std::int32_t pairing;      // chord and pattern sources with one non-zero key belong together
    SourceNote notes[192];
    HarmonicCell cells[32];
};
constexpr int phraseCount = 271;
extern const Phrase phrases[phraseCount];
} // namespace tralvek::corpus15
