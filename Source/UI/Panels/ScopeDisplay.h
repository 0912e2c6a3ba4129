#pragma once

#include "DSP/OutputScope.h"

#include <cstdint>

namespace vornith::ui::orbelisk
{
/** The scope's display state: the automatic gain that keeps quiet and loud
    output readable. */
class Display
{
public:
    /** The display gain for `frame`, the frame counter's value `frameNumber`
        and the time now in high-resolution milliseconds: 1 / max(level, 0.05),
        where the level follows the frame's peak with an instant attack and a
        1.5 s release. Asking again for the same frame number gives the same
        gain. */
    float levelGain (const dsp::OutputScopeSnapshot& frame, std::uint64_t frameNumber, double nowMs);

private:
    float level = 0.0f;
    std::uint64_t levelFrame = 0;
    double levelTime = 0.0;
};
} // namespace vornith::ui::orbelisk
