#pragma once

#include <juce_core/juce_core.h>

namespace vornith::ui044
{
/** What an LFO graph needs to snap and label in semitones when the LFO's route
    moves a pitch: an output y stands for span * y + offset semitones. */
struct PitchGrid
{
    float span = 0.0f;   ///< semitones for an output of +1 relative to 0
    float offset = 0.0f; ///< semitones at output 0
    float step = 0.0f;   ///< 0 no pitch snapping, 1 semitones, 12 octaves
    juce::String text;   ///< the route description
};
} // namespace vornith::ui044
