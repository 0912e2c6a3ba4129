#pragma once

#include "DSP/Modulation/EditableShape.h"

namespace vornith::ui044
{
/** What the graphs show for an LFO that plays its factory waveform: a
    two-point user shape over that waveform as baseline, with both endpoints
    hidden and placed on the waveform, so the first edit turns the waveform
    into a user shape that still sounds the same around the edit. */
struct PreviewInputs
{
    int waveform = 0;        ///< factory waveform 0..5
    float liveValue = 0.5f;  ///< the LFO's live source value 0..1 (random step)
    double rateHz = 1.0;
    double sampleRate = 48000.0;
};

/** The engine sine's value at phase 0 (bits 0xb9e96465). */
float sineAtPhaseZero() noexcept;

/** The preview for `inputs`, keeping the grids of `stored`. */
dsp::mod::EditableShape previewShape (const dsp::mod::EditableShape& stored, const PreviewInputs& inputs) noexcept;

/** One millisecond (at least one sample) as a fraction of the LFO's cycle,
    clamped to the square baseline's permitted edge widths. */
float squareEdgeWidth (double rateHz, double sampleRate) noexcept;
} // namespace vornith::ui044
