/*
 * Converts between knob positions and tempo divisions by way of the knobOrder table, rounding to
 * one of its steps.
 */
#include "UI/Controls/SyncedDelayKnob.h"

#include "DSP/Effects/TempoDelayAdapter.h"
#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui
{
namespace
{
constexpr int lastIndex = SyncedDelayKnob::positionCount - 1;

int nearestStep (double normalised) noexcept
{
    const auto step = roundHalfToEven ((double) lastIndex * normalised);
    // Out-of-range input lands on an end step, and NaN fails the comparison and gives 0.
    return step >= 0.0 ? (int) juce::jmin (step, (double) lastIndex) : 0;
}
} // namespace

int SyncedDelayKnob::divisionAt (double knobPosition) noexcept
{
    return dsp::TempoDelayAdapter::knobOrder[(std::size_t) nearestStep (knobPosition)];
}

float SyncedDelayKnob::divisionValueAt (double knobPosition) noexcept
{
    return (float) divisionAt (knobPosition) / (float) lastIndex;
}

double SyncedDelayKnob::positionFor (float divisionValue) noexcept
{
    // Searches the table backwards from divisionAt; a division it does not list gives position 0.
    const auto division = nearestStep (divisionValue);
    for (int position = 0; position < positionCount; ++position)
        if (dsp::TempoDelayAdapter::knobOrder[(std::size_t) position] == division)
            return (double) position / (double) lastIndex;
    return 0.0;
}
} // namespace vornith::ui
