#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Model/AtomicSinglePolivoksModes.h"

#include <atomic>
#include <memory>

namespace vornith::state
{

/** The host parameter of a filter's model ("filter.mode" or "filter2.mode").

    It keeps no value of its own: it reads and writes its filter's field of the
    shared `AtomicSinglePolivoksModes` word, so a Polivoks model asked for while
    the other filter holds one is refused and the filter stays where it was.

    A refused request leaves the host believing the value it sent (the framework
    passes the requested value on to the host after `setValue`). So that the host
    never shows a Polivoks model that is not playing, a refusal is remembered and
    the mode that is actually playing is sent to the host shortly afterwards from
    the message thread.
*/
class SinglePolivoksParameter : public juce::RangedAudioParameter
{
public:
    SinglePolivoksParameter (const juce::ParameterID& parameterId,
                             const juce::String& parameterName,
                             model::AtomicSinglePolivoksModes& sharedModes,
                             bool isFilter2);
    ~SinglePolivoksParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** True for filter 2's parameter, false for filter 1's. */
    bool isForFilter2() const noexcept { return filter; }

    /** Message thread: when a request was refused since the last call, tells the
        host and every other listener the mode that is playing. Returns true when
        it had something to tell. Called by a timer; public so that a caller on the
        message thread can settle the host's view at once. */
    bool reportRefusedRequest();

    /** The model names, index = mode value. */
    const juce::StringArray choices;

private:
    class RefusalReporter;

    static juce::NormalisableRange<float> makeModeRange();

    model::AtomicSinglePolivoksModes& modes;
    const bool filter;
    juce::NormalisableRange<float> range;

    std::atomic<bool> refusedSinceLastReport { false };
    std::unique_ptr<RefusalReporter> refusalReporter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SinglePolivoksParameter)
};

} // namespace vornith::state
