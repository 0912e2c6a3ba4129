#pragma once

// A patch fragment that keeps the modulation road busy, shared by the
// modulation cost benchmark and the fixed instruction run.

#include "PatchSettings.h"

#include <algorithm>
#include <string>

namespace quarmelo::bench
{
inline std::string matrixSlotId (int index, const char* field)
{
    const int n = index + 1;
    return std::string ("matrix") + (char) ('0' + n / 10) + (char) ('0' + n % 10) + field;
}

/** Every matrix row in use, sources of every kind, mostly per-voice slow and
    fast targets and a few effect targets; three LFOs of different shapes. */
inline quarmelo::host::PatchSettings fullModulation()
{
    // {source, base destination} per row; destinations 0..60 need no layer.
    static constexpr int rows[24][2] {
        { 1, 0 }, { 2, 57 }, { 17, 4 }, { 3, 1 }, { 4, 2 }, { 5, 10 }, { 6, 0 }, { 7, 43 },
        { 8, 13 }, { 9, 58 }, { 10, 44 }, { 11, 7 }, { 12, 8 }, { 13, 9 }, { 14, 3 }, { 15, 59 },
        { 16, 11 }, { 18, 45 }, { 1, 16 }, { 2, 18 }, { 17, 26 }, { 6, 49 }, { 7, 12 }, { 10, 60 },
    };
    quarmelo::host::PatchSettings patch;
    for (int i = 0; i < 24; ++i)
    {
        const int source = rows[i][0];
        patch.push_back ({ matrixSlotId (i, ".source"), (float) std::min (source, 14) });
        patch.push_back ({ matrixSlotId (i, ".source.filterB"), source == 15 ? 1.0f : 0.0f });
        patch.push_back ({ matrixSlotId (i, ".source.extended046"), source >= 16 ? (float) (source - 15) : 0.0f });
        patch.push_back ({ matrixSlotId (i, ".dest"), (float) rows[i][1] });
        patch.push_back ({ matrixSlotId (i, ".depth"), (i % 2 == 0 ? 35.0f : -25.0f) });
        patch.push_back ({ matrixSlotId (i, ".mode"), (float) (i % 3 == 0) });
    }
    patch.insert (patch.end(), {
        { "lfo1.rate", 3.0f }, { "lfo1.depth", 40.0f }, { "lfo1.shape", 0.0f }, { "lfo1.dest", 0.0f },
        { "lfo2.rate", 0.7f }, { "lfo2.depth", 60.0f }, { "lfo2.shape", 5.0f }, { "lfo2.dest", 4.0f },
        { "lfo3.rate", 6.0f }, { "lfo3.depth", 50.0f }, { "lfo3.shape", 1.0f }, { "lfo3.dest", 16.0f },
    });
    return patch;
}
} // namespace quarmelo::bench
