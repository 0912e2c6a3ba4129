#include "UI/Panels/LfoPreviewShape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vornith::ui044
{
float sineAtPhaseZero() noexcept
{
    return std::bit_cast<float> (std::uint32_t { 0xb9e96465u });
}

float squareEdgeWidth (double rateHz, double sampleRate) noexcept
{
    if (! std::isfinite (rateHz) || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return 0.01f;
    // At 1 Hz and 48000 samples per second this is 48 / 48000 = 0.001 of a cycle. A rate of 0 ends
    // at the lower clamp.
    const double width = std::max (0.001 * sampleRate, 1.0) * rateHz / sampleRate;
    return (float) std::clamp (std::isfinite (width) ? width : 0.01, 1.0e-9, 0.49);
}

dsp::mod::EditableShape previewShape (const dsp::mod::EditableShape& stored, const PreviewInputs& in) noexcept
{
    const int waveform = std::clamp (in.waveform, 0, 5);
    const float level = std::clamp (2.0f * in.liveValue - 1.0f, -1.0f, 1.0f);
    struct Ends
    {
        float a, b;
    };
    // Start and end height per waveform. The last row follows the live level, which is how
    // mirrorShape() can compare the first point to see whether it moved.
    const Ends ends[6] { { sineAtPhaseZero(), sineAtPhaseZero() }, { 0.0f, 0.0f }, { 1.0f, -1.0f },
                         { -1.0f, 1.0f }, { -1.0f, -1.0f }, { level, level } };

    dsp::mod::EditableShape shape;
    shape.points = {};
    shape.points[0] = { 0.0f, ends[waveform].a, 0.0f, 0 };
    shape.points[1] = { 1.0f, ends[waveform].b, 0.0f, 0 };
    shape.count = 2;
    shape.timeGrid = stored.timeGrid;
    shape.valueGrid = stored.valueGrid;
    // Shifted by one because baseline 0 means no baseline; mode 0 then hides both endpoints.
    shape.baseline = (std::uint32_t) waveform + 1;
    shape.baselineMode = 0;
    shape.baselineLevel = std::isfinite (level) ? level : 0.0f;
    shape.baselineWidth = squareEdgeWidth (in.rateHz, in.sampleRate);
    return dsp::mod::sanitizeShape (shape);
}
} // namespace vornith::ui044
