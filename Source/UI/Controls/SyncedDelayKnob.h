#pragma once

namespace vornith::ui
{
/** How the delay-time knob steps through the tempo divisions while the delay
    is synced: its 20 positions follow the order of
    `dsp::TempoDelayAdapter::knobOrder` (straight, triplet, dotted for each
    note value), not the order of the "delay.division" choices. */
struct SyncedDelayKnob
{
    static constexpr int positionCount = 20;

    /** The division index shown at knob position 0..1. */
    static int divisionAt (double knobPosition) noexcept;

    /** The normalised "delay.division" value for knob position 0..1. */
    static float divisionValueAt (double knobPosition) noexcept;

    /** The knob position showing the division of normalised value `divisionValue`;
        a value between divisions shows the nearest one. */
    static double positionFor (float divisionValue) noexcept;
};
} // namespace vornith::ui
