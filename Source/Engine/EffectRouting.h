#pragma once

#include <array>
#include <cstdint>

namespace vornith::engine
{
/** Which oscillator rows share which effect group. Each row has a five-bit
    mask (bit 0 delay, 1 reverb, 2 saturation, 3 lo-fi, 4 modulation); rows
    with equal masks share a group, groups are numbered in order of first
    appearance over rows 1, 2, 3, and each group has its own rack. */
struct EffectRouting
{
    using Masks = std::array<std::uint8_t, 3>;

    static constexpr std::uint8_t allEffects = 0x1F;

    Masks routeMasks { allEffects, allEffects, allEffects };
    std::array<std::uint8_t, 3> rowGroup { 0, 0, 0 };
    std::array<std::uint8_t, 3> groupMask { allEffects, 0, 0 };
    std::uint64_t effectGroupCount = 1;

    /** The grouping for a set of row masks (only the low five bits count). */
    static EffectRouting fromMasks (const Masks& masks) noexcept;
};

/** The 5 ms fade of the whole output around a re-route: out to silence, the
    groups are rebuilt at the next block start, then back in. The gain moves
    linearly; the applied gain is its smoothstep. */
class RouteFade
{
public:
    enum State { idle = 0, fadingOut = 1, fadingIn = 2 };

    /** 1 / max(1, round(0.005 x rate)), halves away from zero. */
    static float stepForRate (double sampleRate) noexcept;

    void setStep (float newStep) noexcept { step = newStep; }
    void snapToIdle() noexcept { gain = 1.0f; state = idle; }
    void startFadeOut() noexcept { state = fadingOut; }
    void startFadeIn() noexcept { state = fadingIn; }

    /** Applies the fade to a block in place. */
    void apply (float* left, float* right, int n) noexcept;

    State getState() const noexcept { return state; }
    float getGain() const noexcept { return gain; }
    float getStep() const noexcept { return step; }

private:
    float gain = 1.0f;
    float step = 1.0f;
    State state = idle;
};
} // namespace vornith::engine
