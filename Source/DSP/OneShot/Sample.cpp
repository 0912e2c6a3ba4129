/*
 * Decides whether a sample and its playback settings are fit to play. Sample::valid checks the
 * audio first, then the rate and root note, and ends with validPlaybackSettings, which can also be
 * called alone.
 */
#include "DSP/OneShot/Sample.h"

#include <cmath>

namespace vornith::dsp::oneshot
{
namespace
{
bool isUnitFraction (double v) noexcept
{
    return std::isfinite (v) && v >= 0.0 && v <= 1.0;
}
} // namespace

bool validPlaybackSettings (const PlaybackSettings& s) noexcept
{
    if (! isUnitFraction (s.start) || ! isUnitFraction (s.end) || ! isUnitFraction (s.loopStart)
        || ! isUnitFraction (s.loopEnd) || ! isUnitFraction (s.loopFade))
        return false;

    // The strict comparisons rule out an empty trim or loop region, even with looping off.
    return s.start < s.end && s.start <= s.loopStart && s.loopStart < s.loopEnd && s.loopEnd <= s.end
        && s.loopMode >= 0 && s.loopMode <= 2;
}

bool Sample::valid() const noexcept
{
    if (audio == nullptr)
        return false;

    const auto frames = audio->left.size();
    if (frames < 2)
        return false;

    // Both ceilings allow the same 4194304 floats in total, since stereo stores two channels.
    if (audio->right.empty())
    {
        if (frames > maxMonoFrames)
            return false;
    }
    else if (frames > maxStereoFrames || audio->right.size() != frames)
    {
        return false;
    }

    return std::isfinite (sampleRate) && sampleRate >= 8000.0 && sampleRate <= 384000.0
        && rootNote >= 0 && rootNote <= 127 && validPlaybackSettings (playback);
}
} // namespace vornith::dsp::oneshot
