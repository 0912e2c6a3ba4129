#pragma once

#include "DSP/Modulation/ModulationRouting.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::mod
{

/** Light-CPU shortcut for one voice: when only slow, regular LFOs move only
    slow targets (filter cutoffs, resonances and drives, row pans, levels and
    wavetable positions), the routes are applied on a 64-sample grid and those
    targets are drawn on straight lines in between. Every other field is the
    value of the latest full application. */
class SlowTargetInterpolator
{
public:
    static constexpr std::uint64_t gridSamples = 64;
    static constexpr std::array<std::size_t, 18> slowFields {
        0, 1, 2, 57, 58, 59, 64, 65, 66, // filter cutoff, resonance, drive of filters 1-3
        6, 7, 8, 9, 10, 11, 61, 62, 63  // row pans, levels and wavetable positions
    };

    SlowTargetInterpolator() = default;

    /** Per-voice destinations whose every target field is a slow field. */
    static bool eligibleDestination (int destination) noexcept;

    /** The modulated targets at absolute sample `sample`: a full application
        when the inputs or route settings changed, the interpolator was
        invalidated or the evaluation comes more than one grid step late;
        otherwise a point on the current line, starting a new line once the
        grid line is crossed. */
    ModulationTargets evaluate (const ModulationTargets& targets, const ModulationSource* routes, std::size_t count,
                                std::uint64_t sample) noexcept;

    ModulationTargets interpolated (std::uint64_t sample) const noexcept;

    void invalidate() noexcept { valid = false; }
    bool isValid() const noexcept { return valid; }

private:
    friend struct SlowTargetInterpolatorInspector;

    bool continues (const ModulationTargets& targets, const ModulationSource* routes, std::size_t count,
                    std::uint64_t sample) const noexcept;
    void startSegment (std::uint64_t sample) noexcept;

    ModulationTargets input, from, to;
    std::array<ModulationSource, maximumRoutes> routes {};
    std::uint64_t routeCount = 0;
    std::uint64_t segmentStart = 0;
    std::uint64_t segmentEnd = 0;
    bool valid = false;
};

} // namespace vornith::dsp::mod
