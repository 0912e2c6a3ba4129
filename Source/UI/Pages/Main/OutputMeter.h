#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui::r73
{
/** One channel's output level as a row of sixteen segments. Clicks pass
    through to what lies below. The number of lit segments is also kept in
    the property "r73.meter.lit", where a skin painter reads it. */
class OutputMeter : public juce::Component
{
public:
    static constexpr int segmentCount = 16;

    OutputMeter();

    /** Takes the level 0..1; values that are no number or negative count as
        0, values above 1 as 1. Repaints only on a change. */
    void setLevel (float newLevel);
    float getLevel() const noexcept { return level; }

    /** Segments lit for a level: ceil(level * 16) within 0..16. */
    static int litSegmentsFor (float level) noexcept;

    void paint (juce::Graphics&) override;

private:
    float level = 0.0f;
};
} // namespace vornith::ui::r73
