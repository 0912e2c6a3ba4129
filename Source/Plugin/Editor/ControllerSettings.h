#pragma once

class VornithAudioProcessor;

namespace vornith::plugin
{
/** The settings menu's controller choices on the processor: how far the
    pitch wheel bends and which macro waits to learn a MIDI controller. */
namespace controllersettings
{
    inline constexpr int largestPitchWheelRange = 24;

    /** The bend range up (or down) in whole semitones 0..24. */
    int pitchWheelRange (const VornithAudioProcessor& processor, bool up);

    /** Sets the bend range up (or down), clamped to 0..24 semitones, as one
        gesture on its parameter, so it is one undo step. */
    void setPitchWheelRange (VornithAudioProcessor& processor, bool up, int semitones);

    /** The macro 0..3 waiting for the next MIDI controller, -1 for none. */
    int learningMacro (const VornithAudioProcessor& processor);
} // namespace controllersettings
} // namespace vornith::plugin
