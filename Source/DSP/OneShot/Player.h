#pragma once

#include "DSP/OneShot/Sample.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::oneshot
{
/** Plays a one-shot sample as the source of an oscillator row, pitched so the
    sample's root note sounds at the row frequency. Honours trims, reverse,
    forward loops with a cross-faded seam and ping-pong loops with smooth
    turns; a one-shot fades out over 1 ms before its end, and a sample change
    or retrigger cross-fades over 5 ms from what was playing.

    The player only holds pointers into the sample: the sample must outlive
    every cursor that names it. */
class Player
{
public:
    using Frame = std::array<float, 2>;

    struct Cursor
    {
        const Sample* sample = nullptr;
        const float* left = nullptr;
        const float* right = nullptr;
        std::size_t lastIndex = 0;
        double position = 0.0;
        double rate = 0.0;
        double start = 0.0;
        double end = 0.0;
        double loopStart = 0.0;
        double loopEnd = 0.0;
        double loopFadeFrames = 0.0;
        double lastFrame = 0.0;
        std::int32_t loopMode = 0;
        std::int32_t direction = 1;
    };

    /** Output rate and fade lengths; rebuilds the cursor for the new rate and
        leaves the player stopped. */
    void prepare (double outputSampleRate) noexcept;

    Cursor cursorFor (const Sample* sample) const noexcept;
    void setSample (const Sample* sample, bool active) noexcept;
    void retrigger() noexcept;

    /** The row oscillator's hooks: silence at once, or start from the trim point. */
    void stop() noexcept;
    void restart() noexcept;

    /** One output frame at the row frequency, with the change cross-fade and
        end detection; what the oscillator row mixes in. */
    Frame renderFrame (double frequencyHz) noexcept;

    Frame read (Cursor& c, double frequencyHz) const noexcept;
    static void advance (Cursor& c, double step, double seam) noexcept;

    /** Hand-over bookkeeping for the voice: whether a sample is still named by
        either cursor, and dropping the one being faded away from. */
    bool references (const Sample* sample) const noexcept;
    void retirePreviousSample() noexcept;

    bool isPlaying() const noexcept { return playing; }
    const Cursor& getCursor() const noexcept { return cursor; }

private:
    friend struct PlayerInspector;

    static bool isFinished (const Cursor& c) noexcept;
    static bool hasUnfinishedSample (const Cursor& c) noexcept;
    static Frame interpolate (const Cursor& c, double x) noexcept;
    double seamLength (const Cursor& c, double step) const noexcept;
    void restartCursor() noexcept;

    Cursor cursor;
    Cursor fadeCursor;
    double sampleRate = 48000.0;
    double endFadeSamples = 48.0;
    std::uint32_t crossfadeSamples = 240;
    std::uint32_t crossfadeRemaining = 0;
    float lastOutput[2] {};
    float heldOutput[2] {};
    bool playing = false;
    bool holdPrevious = false;
};
} // namespace vornith::dsp::oneshot
