#pragma once

#include "engine/SceneTypes.h"

// Version 12 source phrases, sorted by mood (2 Emotional .. 5 Experimental).
namespace tralvek::corpus12
{
struct Phrase
{
    std::int32_t id;
    std::int32_t category;
    std::int32_t bars;
    std::int32_t noteCount;
    std::int32_t cellCount;
    bool harmonySource;     // a chord source; otherwise a pattern source
    SourceNote notes[128];
    HarmonicCell cells[32];
};
constexpr int phraseCount = 131;
extern const Phrase phrases[phraseCount];
} // namespace tralvek::corpus12
