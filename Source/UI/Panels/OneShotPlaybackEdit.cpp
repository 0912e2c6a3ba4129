/*
 * Moves one of a one-shot's five playback positions while keeping start, loop and end in order,
 * and words the captions above the sliders. withPlaybackPosition edits its own copy and returns
 * it, so nothing changes until the caller stores the result. It settles the gap first, then clamps
 * the new value against its neighbours and lets fitLoopIntoRange bring the loop inside the range.
 */
#include "UI/Panels/OneShotPlaybackEdit.h"

#include <algorithm>

namespace vornith::ui
{
namespace
{
constexpr double minimumGap = 0.00001;

/** Puts the loop back inside start..end, keeping the gap. */
void fitLoopIntoRange (dsp::oneshot::PlaybackSettings& s, double gap) noexcept
{
    // The loop start is settled first because the loop end is measured from it. With a range of
    // 0.5 to 0.9 and a loop of 0.2 to 0.4, the start becomes 0.5 and the end 0.50001.
    s.loopStart = s.loopStart < s.start ? s.start : std::min (s.end - gap, s.loopStart);
    s.loopEnd = s.loopEnd < s.loopStart + gap ? s.loopStart + gap : std::min (s.end, s.loopEnd);
}
} // namespace

dsp::oneshot::PlaybackSettings withPlaybackPosition (dsp::oneshot::PlaybackSettings s, std::size_t position,
                                                     double v) noexcept
{
    const double gap = std::min ({ minimumGap, s.end - s.start, s.loopEnd - s.loopStart });

    switch (position)
    {
        case startPosition:
            s.start = v < 0.0 ? 0.0 : std::min (s.end - gap, v);
            fitLoopIntoRange (s, gap);
            break;
        case endPosition:
            s.end = v < s.start + gap ? s.start + gap : std::min (1.0, v);
            fitLoopIntoRange (s, gap);
            break;
        case loopStartPosition:
            // The loop is fitted before the move, so the new value is clamped against a loop end
            // that already lies in range.
            fitLoopIntoRange (s, gap);
            s.loopStart = v < s.start ? s.start : std::min (s.loopEnd - gap, v);
            break;
        case loopEndPosition:
            fitLoopIntoRange (s, gap);
            s.loopEnd = v < s.loopStart + gap ? s.loopStart + gap : std::min (s.end, v);
            break;
        case loopFadePosition:
            fitLoopIntoRange (s, gap);
            s.loopFade = v < 0.0 ? 0.0 : std::min (1.0, v);
            break;
        default:
            break;
    }
    return s;
}

double playbackPosition (const dsp::oneshot::PlaybackSettings& s, std::size_t position) noexcept
{
    switch (position)
    {
        case startPosition: return s.start;
        case endPosition: return s.end;
        case loopStartPosition: return s.loopStart;
        case loopEndPosition: return s.loopEnd;
        case loopFadePosition: return s.loopFade;
        default: return 0.0;
    }
}

juce::String playbackSliderCaption (std::size_t position, double value)
{
    static constexpr const char* labels[] { "START", "END", "LOOP START", "LOOP END", "LOOP FADE" };
    // A position above 4 takes the last label instead of reading past the array.
    return juce::String (labels[std::min<std::size_t> (position, 4)]) + "  " + juce::String (value * 100.0, 2) + "%";
}
} // namespace vornith::ui
