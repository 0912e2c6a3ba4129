/*
 * Provides the pitch arithmetic for scales, pitch-class masks and harmonic cells, with negative
 * pitches and degrees handled throughout.
 */
#include "engine/Harmony.h"

namespace tralvek
{
int degreePitch (int degree) noexcept
{
    static constexpr int steps[] = { 0, 2, 3, 5, 7, 8, 10 };
    int octave = degree / 7;
    int step = degree % 7;
    // Division truncates toward zero, so negative steps are shifted up: degree -1 becomes step 6
    // of octave -1, which is -12 + 10 = -2.
    if (step < 0)
    {
        step += 7;
        --octave;
    }
    return 12 * octave + steps[step];
}

int bits7 (int mask) noexcept
{
    int count = 0;
    for (int bit = 0; bit < 12; ++bit)
        count += (mask >> bit) & 1;
    return count;
}

int pitchClass (int pitch) noexcept
{
    const int pc = pitch % 12;
    return pc < 0 ? pc + 12 : pc;
}

bool maskHas (std::uint32_t mask, int pitch) noexcept
{
    return ((mask >> pitchClass (pitch)) & 1u) != 0;
}

int cellAt (const Scene& scene, int tick) noexcept
{
    int found = 0;
    const int count = scene.cellCount < 0 ? 0 : (scene.cellCount > maxCells ? maxCells : scene.cellCount);
    // The scan does not stop early, so it relies on cells being in start order to return the
    // latest one.
    for (int i = 0; i < count; ++i)
        if (scene.cells[i].start <= tick)
            found = i;
    return found;
}
} // namespace tralvek
