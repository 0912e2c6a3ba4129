#pragma once

#include "DSP/TembraV2/Oscillator.h"

#include <algorithm>
#include <vector>

namespace testsupport
{
using vornith::dsp::tembra_v2::Oscillator;

/** Sets all three rows; `level` 1.25 makes the row output equal the raw waveform
    (the oscillator scales by 0.8). */
inline void setRows (Oscillator& osc, int waveform, double level0 = 1.25, double level1 = 0.0, double level2 = 0.0)
{
    const double levels[3] { level0, level1, level2 };
    for (std::size_t r = 0; r < 3; ++r)
        osc.setRowParameters (r, { waveform, 0, 0.0, 0.0, levels[r] });
}

/** Renders one copy's three rows through processStems. */
struct Stems
{
    std::vector<float> row[3];
};

inline Stems renderStems (Oscillator& osc, std::size_t frames, std::size_t chunk = 256)
{
    Stems s;
    for (auto& r : s.row)
        r.assign (frames, 0.0f);
    for (std::size_t done = 0; done < frames; done += chunk)
    {
        const auto n = std::min (chunk, frames - done);
        if (! osc.processStems (s.row[0].data() + done, s.row[1].data() + done, s.row[2].data() + done, n))
            break;
    }
    return s;
}
} // namespace testsupport
