/*
 * Shows a filter's model to the host as a three-step parameter whose value lives in the shared
 * modes object. setValue turns the host's 0 to 1 into mode 0, 1 or 2 and asks the shared object to
 * take it; a refusal only raises an atomic flag. A timer on the message thread later clears the
 * flag and sends listeners the mode that is really held.
 */
#include "State/Parameters/SinglePolivoksParameter.h"

#include <algorithm>
#include <cmath>

namespace vornith::state
{

namespace
{
    constexpr float highestMode = 2.0f;
    constexpr int refusalReportsPerSecond = 10;

    // The start is ignored because makeModeRange sets it to 0, so scaling by the end is enough:
    // 0.5 * 2 gives mode 1.
    float normalisedToMode (float, float end, float normalised)
    {
        return std::clamp (normalised * end, 0.0f, end);
    }

    float modeToNormalised (float, float end, float mode)
    {
        return std::clamp (mode / end, 0.0f, 1.0f);
    }

    // With the default rounding mode, a normalised 0.25 is mode 0.5 and snaps to 0, while 0.75 is
    // mode 1.5 and snaps to 2.
    float snapToMode (float start, float end, float mode)
    {
        // Ties go to even, so a knob exactly between two models picks a fixed one.
        return std::nearbyint (std::clamp (mode, start, end));
    }
} // namespace

//==============================================================================
/** Polls for refused requests on the message thread; `setValue` may run on the
    audio thread, where it must not post messages or take locks. */
class SinglePolivoksParameter::RefusalReporter : private juce::Timer
{
public:
    explicit RefusalReporter (SinglePolivoksParameter& parameterToWatch) : parameter (parameterToWatch)
    {
        // Without a message loop (a command-line tool) nobody could be told anyway.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimerHz (refusalReportsPerSecond);
    }

    ~RefusalReporter() override { stopTimer(); }

private:
    void timerCallback() override { parameter.reportRefusedRequest(); }

    SinglePolivoksParameter& parameter;
};

//==============================================================================
SinglePolivoksParameter::SinglePolivoksParameter (const juce::ParameterID& parameterId,
                                                  const juce::String& parameterName,
                                                  model::AtomicSinglePolivoksModes& sharedModes,
                                                  bool isFilter2)
    : juce::RangedAudioParameter (parameterId, parameterName),
      choices ({ "LADDER", "SOVIET LP", "SOVIET BP" }),
      modes (sharedModes),
      filter (isFilter2),
      range (makeModeRange())
{
    // Created once the other members are ready, since its timer calls back into this object. It is
    // also the last member declared, so it is destroyed first and no callback meets a
    // half-destroyed parameter.
    refusalReporter = std::make_unique<RefusalReporter> (*this);
}

// Defined here, where RefusalReporter is a complete type, as the unique_ptr needs that to delete
// it.
SinglePolivoksParameter::~SinglePolivoksParameter() = default;

juce::NormalisableRange<float> SinglePolivoksParameter::makeModeRange()
{
    juce::NormalisableRange<float> modeRange { 0.0f, highestMode, normalisedToMode, modeToNormalised, snapToMode };
    // The constructor that takes functions leaves the interval at 0, which would describe the
    // modes as continuous.
    modeRange.interval = 1.0f;
    return modeRange;
}

//==============================================================================
float SinglePolivoksParameter::getValue() const
{
    // Modes 0, 1 and 2 become 0, 0.5 and 1, the inverse of setValue.
    return static_cast<float> (modes.modeOf (filter)) * 0.5f;
}

void SinglePolivoksParameter::setValue (float newValue)
{
    // Clamping would let NaN through, and casting that to int is undefined, so a non-finite value
    // becomes mode 0. An ordinary 0.6 scales to 1.2 and snaps to mode 1.
    const auto normalised = std::isfinite (newValue) ? std::clamp (newValue, 0.0f, 1.0f) : 0.0f;
    const auto mode = static_cast<int> (range.snapToLegalValue (range.convertFrom0to1 (normalised)));

    // Several refusals between two timer ticks merge into one report, which is enough because the
    // report sends the current mode, not the refused one.
    if (! modes.set (filter, mode))
        refusedSinceLastReport.store (true);
}

float SinglePolivoksParameter::getDefaultValue() const
{
    return 0.0f;
}

int SinglePolivoksParameter::getNumSteps() const
{
    return choices.size();
}

bool SinglePolivoksParameter::isDiscrete() const
{
    return true;
}

juce::String SinglePolivoksParameter::getText (float normalisedValue, int) const
{
    const auto normalised = std::isfinite (normalisedValue) ? normalisedValue : 0.0f;
    // The conversion clamps and snaps, so the index stays within the three names.
    return choices[static_cast<int> (convertFrom0to1 (normalised))];
}

float SinglePolivoksParameter::getValueForText (const juce::String& text) const
{
    // The two Soviet models are also known by the name of their instrument.
    if (text == "POLIVOKS LP")
        return 0.5f;
    if (text == "POLIVOKS BP")
        return 1.0f;

    // Case is ignored here, unlike in the two comparisons above. An unknown text has index -1,
    // which the range clamps to 0, the ladder.
    return convertTo0to1 (static_cast<float> (choices.indexOf (text, false)));
}

const juce::NormalisableRange<float>& SinglePolivoksParameter::getNormalisableRange() const
{
    return range;
}

//==============================================================================
bool SinglePolivoksParameter::reportRefusedRequest()
{
    // Reading and clearing in one atomic step keeps a refusal that arrives just afterwards for the
    // next call.
    if (! refusedSinceLastReport.exchange (false))
        return false;

    // Notifies the listeners without going through setValue, so the shared mode is not requested
    // again.
    sendValueChangedMessageToListeners (getValue());
    return true;
}

} // namespace vornith::state
