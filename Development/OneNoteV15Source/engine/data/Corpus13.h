#pragma once

#include "engine/SceneTypes.h"

// Version 13 source phrases for the six moods; unreviewed records are never chosen.
namespace tralvek::corpus13
{
struct Phrase
{
    std::int32_t id;
    std::int32_t category;
    std::int32_t bars;
    std::int32_t noteCount;
    std::int32_t cellCount;
    std::uint8_t harmonySource;
    std::uint8_t reviewed;
    std::int32_t variety;   // Experimental only: chord and pattern sources of one variety go together
    SourceNote notes[128];
    HarmonicCell cells[32];
};
constexpr int phraseCount = 264;
extern const Phrase phrases[phraseCount];
} // namespace tralvek::corpus13
