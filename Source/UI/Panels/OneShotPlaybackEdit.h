#pragma once

#include "DSP/OneShot/Sample.h"

#include <cstddef>

namespace vornith::ui
{
/** The five positions of a one-shot's playback settings, in the order the
    panel's sliders and the waveform editor's markers number them. */
enum OneShotPosition : std::size_t
{
    startPosition = 0,
    endPosition = 1,
    loopStartPosition = 2,
    loopEndPosition = 3,
    loopFadePosition = 4,
};

/** The settings with one position moved to `value`, kept in order: the start
    stays below the end and the loop inside them, each pair at least a small
    gap apart (1e-5, or the span the settings already hold when it is
    smaller, so a tiny loop is never pushed open). Moving the start or end
    pulls the loop along; the loop fade is clamped to 0..1 and moves no
    marker. The sliders and the waveform markers share this rule. */
dsp::oneshot::PlaybackSettings withPlaybackPosition (dsp::oneshot::PlaybackSettings settings,
                                                     std::size_t position, double value) noexcept;

/** The value of one position of the settings, by the numbering above. */
double playbackPosition (const dsp::oneshot::PlaybackSettings& settings, std::size_t position) noexcept;
} // namespace vornith::ui

#include <juce_core/juce_core.h>

namespace vornith::ui
{
/** The caption above a position slider: its label, two spaces and the value
    as a percentage with two decimals, such as "START  12.50%". */
juce::String playbackSliderCaption (std::size_t position, double value);
} // namespace vornith::ui
