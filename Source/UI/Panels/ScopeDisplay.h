#pragma once

#include "DSP/OutputScope.h"
#include "UI/Panels/ModernScopeRenderer.h"
#include "UI/Preferences/ScopePreference.h"

#include <cstdint>
#include <memory>

namespace vornith::ui::orbelisk
{
/** The scope's display state: the automatic gain that keeps quiet and loud
    output readable, and the visualiser picture of the lissajous and ribbon
    views (the classic waveform is drawn by the scope view itself). */
class Display
{
public:
    struct Level
    {
        float gain;
        float level;
    };

    /** The display gain for `frame`, the frame counter's value `frameNumber`
        and the time now in high-resolution milliseconds: 1 / max(level, 0.05),
        where the level follows the frame's peak with an instant attack and a
        1.5 s release. Asking again for the same frame number gives the same
        result. */
    Level levelGain (const dsp::OutputScopeSnapshot& frame, std::uint64_t frameNumber, double nowMs);

    /** The picture to paint for a width x height area: a null image in the
        waveform view; otherwise the renderer's picture, advanced only when
        `frameNumber` is new. Valid until the next call. */
    const juce::Image& render (const dsp::OutputScopeSnapshot& frame, std::uint64_t frameNumber, int width, int height,
                               juce::Colour colour, double nowMs);

    /** The frame's valid samples stretched over the renderer's 2048 points. */
    static trelm::ModernScopeRenderer::Packet packetFor (const dsp::OutputScopeSnapshot& frame);

    /** Switches the view; a real change drops the renderer (its trail) and the
        timing and level state. */
    void setView (View newView);
    View getView() const noexcept { return view; }
    const trelm::ModernScopeRenderer* getRenderer() const noexcept { return renderer.get(); }

    /** The renderer's picture size for a width x height area: at most
        512 x 256, keeping the area's aspect ratio, never larger than the area. */
    static juce::Point<int> internalSize (int width, int height) noexcept;

private:
    View view = waveformView;
    std::unique_ptr<trelm::ModernScopeRenderer> renderer;
    juce::Image emptyPicture;
    std::uint64_t lastRenderedFrame = 0;
    double lastRenderTime = 0.0;
    float level = 0.0f;
    std::uint64_t levelFrame = 0;
    double levelTime = 0.0;
};
} // namespace vornith::ui::orbelisk
