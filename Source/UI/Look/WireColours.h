#pragma once

#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::wireframe
{
/** The fill and stroke of a wireframe element: white and black when
    enabled, the look's paler pair when disabled. */
struct WireColours
{
    juce::Colour fill;
    juce::Colour stroke;
};

inline WireColours wireColours (bool enabled)
{
    if (enabled)
        return { juce::Colours::white, juce::Colours::black };

    return { QuarmeloLookAndFeel::disabledFill, QuarmeloLookAndFeel::disabledStroke };
}
} // namespace vornith::wireframe
