#pragma once

#include "StabilityLanes.h"
#include "StabilityTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace oskel::dsp::stability
{
/** The worn-tape colour: a low-pass that sweeps from 20 kHz down to 4 kHz with the
    colour amount, followed by a gentle level-dependent compression. */
class StabilityColoration
{
public:
    using Frame = std::array<float, 2>;

    void prepare (double sampleRate) noexcept;
    void reset (std::uint64_t seed) noexcept;
    void updateCoefficients (float colour) noexcept;
    float processBiquad (std::size_t channel, float input) noexcept;
    Frame processFrame (Frame frame, float colour, float spread) noexcept;
    static float noiseGainForColorPercent (float colour) noexcept;

    /** Sets up a block at one colour setting (as `processFrame` does on its first
        sample) and returns the colour as 0..1 for `processSteady`. */
    float beginSteady (float colour) noexcept;
    /** `processFrame` for both channels at once (left in lane 0, right in lane 1). */
    lanes::Float4 processSteady (lanes::Float4 frame, float amount) noexcept;
    /** The longest run `processSteadyBlock` takes at once. */
    static constexpr std::size_t maxSteadyRun = 256;
    /** `processSteady` over a run of at most `maxSteadyRun` frames, in place: each
        channel's frames become the coloured ones. */
    void processSteadyBlock (float* left, float* right, std::size_t n, float amount) noexcept;

private:
    /** The filter's last two inputs and outputs, left channel in lane 0, right in lane 1. */
    struct History
    {
        lanes::Float4 x1 {}, x2 {}, y1 {}, y2 {};
    };

    /** The filter's input terms for one channel's run, with the two inputs before it. */
    void feedForward (const float* x, float x1, float x2, float* out, std::size_t n) const noexcept;

    History history;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float lastColour = -1.0f;
    double sampleRate = 48000.0;
};

// Per-sample operations, kept here so they inline into the transport's loop.
inline float StabilityColoration::processBiquad (std::size_t channel, float x) noexcept
{
    auto& h = history;
    float y = b0 * x + b1 * h.x1[channel] + b2 * h.x2[channel] - a1 * h.y1[channel] - a2 * h.y2[channel];
    y = suppressDenormal (finiteOrZero (y));
    h.x2[channel] = h.x1[channel];
    h.x1[channel] = x;
    h.y2[channel] = h.y1[channel];
    h.y1[channel] = y;
    return y;
}

inline StabilityColoration::Frame StabilityColoration::processFrame (Frame frame, float colour, float) noexcept
{
    colour = std::isfinite (colour) ? std::clamp (colour, 0.0f, 100.0f) : 0.0f;
    const float c = colour / 100.0f;
    if (std::fabs (colour - lastColour) > 0.5f)
        updateCoefficients (colour);

    Frame filtered { processBiquad (0, frame[0]), processBiquad (1, frame[1]) };
    if (c <= 0.0f)
        return frame;

    for (auto& y : filtered)
        y = suppressDenormal (finiteOrZero (y / (1.0f + 0.65f * c * c * std::fabs (y))));
    return filtered;
}

inline lanes::Float4 StabilityColoration::processSteady (lanes::Float4 x, float amount) noexcept
{
    using lanes::splat;
    auto& h = history;
    lanes::Float4 y = splat (b0) * x + splat (b1) * h.x1 + splat (b2) * h.x2 - splat (a1) * h.y1 - splat (a2) * h.y2;
    y = lanes::suppressDenormal (lanes::finiteOrZero (y));
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    const float c = amount;
    if (c <= 0.0f)
        return x;
    return lanes::suppressDenormal (lanes::finiteOrZero (y / (splat (1.0f) + splat (0.65f * c * c) * lanes::absOf (y))));
}

inline void StabilityColoration::feedForward (const float* x, float x1, float x2, float* out, std::size_t n) const noexcept
{
    if (n >= 1)
        out[0] = b0 * x[0] + b1 * x1 + b2 * x2;
    if (n >= 2)
        out[1] = b0 * x[1] + b1 * x[0] + b2 * x1;
    for (std::size_t i = 2; i < n; ++i)
        out[i] = b0 * x[i] + b1 * x[i - 1] + b2 * x[i - 2];
}

inline void StabilityColoration::processSteadyBlock (float* left, float* right, std::size_t n, float amount) noexcept
{
    using lanes::splat;
    // The filter's sum takes its three input terms first, and they do not depend on
    // earlier outputs, so they are summed for the whole run first, each channel on its
    // own; the two feedback terms then follow frame by frame with both channels side by
    // side. The compression that follows has no memory, so it runs four frames at a time.
    float forwardLeft[maxSteadyRun], forwardRight[maxSteadyRun];
    feedForward (left, history.x1[0], history.x2[0], forwardLeft, n);
    feedForward (right, history.x1[1], history.x2[1], forwardRight, n);
    if (n >= 2)
        history.x2 = lanes::frame (left[n - 2], right[n - 2]);
    else if (n == 1)
        history.x2 = history.x1;
    if (n >= 1)
        history.x1 = lanes::frame (left[n - 1], right[n - 1]);

    const bool compress = amount > 0.0f;
    // The feedback recursion, whose chain from one output to the next sets the pace.
    // An output is nearly always kept as it is (finite, and not a tiny non-zero value),
    // so a first pass leaves the test out of the chain and only notes whether it would
    // have changed any output; only then is the run taken again with the test in place.
    const auto runFeedback = [&] (auto testInChain) noexcept
    {
        const lanes::Float4 d1 = splat (a1), d2 = splat (a2);
        lanes::Float4 y1 = history.y1, y2 = history.y2;
        lanes::Int4 changed {};
        for (std::size_t i = 0; i < n; ++i)
        {
            const lanes::Float4 raw = lanes::frame (forwardLeft[i], forwardRight[i]) - d1 * y1 - d2 * y2;
            const lanes::Float4 kept = lanes::finiteAboveDenormal (raw);
            lanes::Float4 y = raw;
            if constexpr (testInChain)
                y = kept;
            else
                changed |= lanes::bitsOf (raw) ^ lanes::bitsOf (kept);
            y2 = y1;
            y1 = y;
            if (compress)
            {
                left[i] = y[0];
                right[i] = y[1];
            }
        }
        const bool exact = (changed[0] | changed[1] | changed[2] | changed[3]) == 0;
        if (exact)
        {
            history.y1 = y1;
            history.y2 = y2;
        }
        return exact;
    };
    if (! runFeedback (std::false_type {}))
        runFeedback (std::true_type {});
    if (! compress)
        return;

    const lanes::Float4 k = splat (0.65f * amount * amount), one = splat (1.0f);
    for (float* channel : { left, right })
    {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            lanes::Float4 y;
            std::memcpy (&y, channel + i, sizeof (y));
            y = lanes::suppressDenormal (lanes::finiteOrZero (y / (one + k * lanes::absOf (y))));
            std::memcpy (channel + i, &y, sizeof (y));
        }
        for (; i < n; ++i)
            channel[i] = suppressDenormal (finiteOrZero (channel[i] / (1.0f + 0.65f * amount * amount * std::fabs (channel[i]))));
    }
}
} // namespace oskel::dsp::stability
