/*
 * Converts between whole semitones and the 0..1 value the processor works with, and passes on the
 * macro learn request.
 */
#include "Plugin/Editor/ControllerSettings.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ControlEnvironment.h"

#include <algorithm>
#include <cmath>

namespace vornith::plugin::controllersettings
{
namespace
{
    preview::Control rangeControl (bool up)
    {
        // Looked up once, on the first call, and reused afterwards.
        static const auto upward = ui::controlForId ("pitchbend.range.up");
        static const auto downward = ui::controlForId ("pitchbend.range.down");
        return up ? upward : downward;
    }
} // namespace

int pitchWheelRange (const VornithAudioProcessor& processor, bool up)
{
    const float normalised = processor.getNormalizedValue (rangeControl (up));
    // Rounds to the nearest step so that float error cannot lose a semitone: 7 is stored as 7/24,
    // about 0.2917, and reads back as 7.
    return (int) std::lround (normalised * (float) largestPitchWheelRange);
}

void setPitchWheelRange (VornithAudioProcessor& processor, bool up, int semitones)
{
    const auto control = rangeControl (up);
    // A request for 30 becomes 24, stored as 1.0.
    const int clamped = std::clamp (semitones, 0, largestPitchWheelRange);
    processor.beginControlGesture (control);
    processor.setNormalizedValue (control, (float) clamped / (float) largestPitchWheelRange);
    processor.endControlGesture (control);
}

int learningMacro (const VornithAudioProcessor& processor)
{
    return processor.getMacroLearnRequest();
}
} // namespace vornith::plugin::controllersettings
