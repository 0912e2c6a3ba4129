/*
 * Turns output frames into a steady display gain and, for the lissajous and ribbon views, a
 * picture. render() updates the level first, then feeds the renderer a resampled packet carrying
 * that gain, then asks it for the image. The frame number is the key to both steps: repaints with
 * the same number advance neither the level nor the trail.
 */
#include "UI/Panels/ScopeDisplay.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui::orbelisk
{
namespace
{
constexpr double releaseSeconds = 1.5;
constexpr float sampleCeiling = 16.0f;
// Caps the gain at 1 / 0.05 = 20, so near silence is not blown up without limit.
constexpr float levelFloor = 0.05f;
constexpr double defaultStepSeconds = 1.0 / 30.0;

std::size_t validSamples (const dsp::OutputScopeSnapshot& frame) noexcept
{
    return (std::size_t) std::min<std::uint64_t> (frame.count, dsp::OutputScopeSnapshot::capacity);
}

float peakOf (const dsp::OutputScopeSnapshot& frame)
{
    // Same limit as in packetFor(): fewer than two samples count as silence.
    if (frame.count < 2)
        return 0.0f;
    const auto n = validSamples (frame);
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
        for (const float x : { frame.left[i], frame.right[i] })
            if (std::isfinite (x))
                peak = std::max (peak, std::min (std::abs (x), sampleCeiling));
    return peak;
}

/** Seconds since `thenMs`, held to 0..0.1; the default frame step when either
    time is unknown. */
double stepSince (double thenMs, double nowMs) noexcept
{
    // A stored time of 0 means no earlier frame. The 0.1 s cap keeps a long stall from dropping
    // the level at once, and a clock that runs backwards gives 0.
    if (std::isfinite (nowMs) && thenMs > 0.0)
        return std::clamp ((nowMs - thenMs) / 1000.0, 0.0, 0.1);
    return defaultStepSeconds;
}

float cleanSample (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -sampleCeiling, sampleCeiling) : 0.0f;
}
} // namespace

Display::Level Display::levelGain (const dsp::OutputScopeSnapshot& frame, std::uint64_t frameNumber, double nowMs)
{
    if (frameNumber != levelFrame)
    {
        const double dt = stepSince (levelTime, nowMs);
        const float peak = peakOf (frame);
        if (peak >= level)
            level = peak;
        else
            level = peak + (float) std::exp (-dt / releaseSeconds) * (level - peak);

        levelFrame = frameNumber;
        levelTime = std::isfinite (nowMs) ? nowMs : 0.0;
    }
    const float shown = std::max (level, levelFloor);
    return { 1.0f / shown, shown };
}

juce::Point<int> Display::internalSize (int width, int height) noexcept
{
    return trelm::ModernScopeRenderer::fitWithin (width, height, 512.0, 256.0);
}

const juce::Image& Display::render (const dsp::OutputScopeSnapshot& frame, std::uint64_t frameNumber, int width, int height,
                                    juce::Colour colour, double nowMs)
{
    const float gain = levelGain (frame, frameNumber, nowMs).gain;
    if (view == waveformView)
        return emptyPicture;

    if (renderer == nullptr)
        renderer = std::make_unique<trelm::ModernScopeRenderer>();

    // A renderer that has no packet yet is fed even when the frame number is old.
    if (frameNumber != lastRenderedFrame || ! renderer->hasPacket())
    {
        const double dt = stepSince (lastRenderTime, nowMs);
        auto packet = packetFor (frame);
        packet.gain = gain;
        renderer->update (packet, dt, 1.0f, 0.35f);
        lastRenderedFrame = frameNumber;
        lastRenderTime = std::isfinite (nowMs) ? nowMs : 0.0;
    }

    const auto size = internalSize (width, height);
    if (view == lissajousView)
        return renderer->render (size.x, size.y, "lissajous", colour, 0.45f);
    return renderer->render (size.x, size.y, "ribbon", colour.brighter (0.18f), 0.65f);
}

trelm::ModernScopeRenderer::Packet Display::packetFor (const dsp::OutputScopeSnapshot& frame)
{
    trelm::ModernScopeRenderer::Packet packet;
    const auto n = validSamples (frame);
    if (frame.count < 2)
        return packet;

    constexpr auto last = trelm::ModernScopeRenderer::points - 1;
    for (std::size_t j = 0; j <= last; ++j)
    {
        // Maps both ends exactly. With 1024 samples and 2048 points, j = 2047 gives position 1023,
        // where i1 is held to 1023 instead of reading past the valid samples.
        const double pos = (double) j * (double) (n - 1) / (double) last;
        const auto i0 = (std::size_t) pos;
        const auto i1 = std::min (i0 + 1, n - 1);
        const auto f = (float) (pos - (double) i0);
        packet.left[j] = f * cleanSample (frame.left[i1]) + (1.0f - f) * cleanSample (frame.left[i0]);
        packet.right[j] = f * cleanSample (frame.right[i1]) + (1.0f - f) * cleanSample (frame.right[i0]);
    }
    return packet;
}

void Display::setView (View newView)
{
    newView = knownView (newView);
    if (newView == view)
        return;
    view = newView;
    renderer.reset();
    // Frame number 0 stands for "none yet", so callers should count from 1; otherwise the first
    // frame is taken as already seen.
    lastRenderedFrame = 0;
    lastRenderTime = 0.0;
    level = 0.0f;
    levelFrame = 0;
    levelTime = 0.0;
}
} // namespace vornith::ui::orbelisk
