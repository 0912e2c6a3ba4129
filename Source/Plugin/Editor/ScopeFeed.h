#pragma once

#include "DSP/OutputScope.h"

#include <cstdint>

namespace vornith::plugin
{
/** The editor's side of the output scope hand-over. It declares the editor a
    consumer while the editor shows and Light CPU mode is off, takes the
    newest frame on each tick into fixed buffers (no allocation), and keeps
    the frame the scope shows: a frame stays until four ticks in a row bring
    nothing usable, then the scope is cleared once. */
class ScopeFeed
{
public:
    static constexpr int ticksBeforeClearing = 4;

    explicit ScopeFeed (dsp::OutputScope& outputScope) noexcept : scope (outputScope) {}
    ~ScopeFeed() { withdraw(); }

    ScopeFeed (const ScopeFeed&) = delete;
    ScopeFeed& operator= (const ScopeFeed&) = delete;

    /** Consumer while showing with Light CPU mode off; a change of the
        consumer starts a new generation, so frames of the old one are dropped. */
    void updateConsumer (bool showing, bool lightCpu) noexcept;

    /** Stops consuming (the editor closes or hides). */
    void withdraw() noexcept { scope.setConsumerActive (false); }

    /** Takes this tick's frame (call only while Light CPU mode is off). Returns
        the frame for the open page: the new frame when usable, else an empty
        one. */
    const dsp::OutputScopeSnapshot& takeTickFrame() noexcept;

    /** The frame the scope shows and how often it changed. */
    const dsp::OutputScopeSnapshot& shownFrame() const noexcept { return shown; }
    std::uint64_t shownFrameCount() const noexcept { return frameCounter; }
    int shownFrameChanges() const noexcept { return changes; }
    int missedTicks() const noexcept { return missed; }

private:
    void show (const dsp::OutputScopeSnapshot& frame) noexcept;

    dsp::OutputScope& scope;
    dsp::OutputScopeSnapshot forPage;
    dsp::OutputScopeSnapshot shown;
    std::uint64_t frameCounter = 0;
    int changes = 0;
    int missed = 0;
};
} // namespace vornith::plugin
