#pragma once

#include "Preview/Control.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <cstdint>

namespace vornith::ui
{
/** The ring laid around a modulated knob. The owner fills its data, places
    it 8 px larger than the knob on every side and repaints it when the
    change key it keeps there moves. It takes no mouse input. */
class ModRing : public juce::Component
{
public:
    ModRing (wireframe::QuarmeloLookAndFeel* look, preview::Control control);

    preview::Control getControl() const noexcept { return control; }

    wireframe::ModRingArc ring {};
    juce::Colour colour { juce::Colours::black };
    /** The owner's digest of the ring data last painted; -1 before the first. */
    std::int64_t changeKey = -1;

    void paint (juce::Graphics&) override;

private:
    wireframe::QuarmeloLookAndFeel* look;
    preview::Control control;
};
} // namespace vornith::ui
