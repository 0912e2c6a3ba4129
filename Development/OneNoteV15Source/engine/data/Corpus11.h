#pragma once

#include "engine/SceneTypes.h"

// Version 11 source phrases: complete chord performances and pattern phrases.
namespace tralvek::corpus11
{
struct Phrase
{
    std::int32_t id;        // equals the record's index
    std::int32_t bars;      // 4 or 8
    std::int32_t noteCount;
    std::int32_t cellCount;
    SourceNote notes[128];  // ordered by start, then pitch
    HarmonicCell cells[32]; // tile bars x 3840 ticks
};
constexpr int phraseCount = 58;
extern const Phrase phrases[phraseCount];
extern const std::int32_t chordSources[27];
extern const std::int32_t patternSources[31];
} // namespace tralvek::corpus11
