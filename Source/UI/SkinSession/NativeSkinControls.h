#pragma once

#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinSession/NativePageLookup.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vornith::skin::native
{
/** Answers what the skin's projection and surface ask of the live page:
    the widget behind a projected control and the value a skin control
    shows. Message thread only. */
class NativeSkinControls
{
public:
    using Target = r25::ComponentRoutes::Target;

    NativeSkinControls (NativePageLookup lookup, juce::AudioProcessorValueTreeState& parameters);

    /** The widget registered under `sourceId`, else the first visible one
        under `ref`; the empty Target when there is none or the page is gone.
        A knob names the parameter it edits now (the delay division while
        the delay-time knob is synced), any other widget its component ID
        when that is a parameter. */
    Target resolve (juce::StringRef sourceId, juce::StringRef ref) const;

    /** Only the widget `resolve` would name, or null, and whether it is the
        one registered for the source id: what the tick needs, without the
        parameter lookups of a full target. */
    std::pair<juce::Component*, bool> widgetAndWhetherRegistered (const juce::String& sourceId, const juce::String& ref) const;

    /** The Target of a live widget already found, noted with `stateProvider`. */
    Target describe (juce::Component& node, juce::StringRef stateProvider) const;

    /** A slider's position along its length when `controlId` is one on the
        page, else the normalised value of the first known parameter id,
        else 0. */
    float normalized (const juce::String& controlId, const juce::StringArray& parameterIds) const;

    /** A slider's position along its length when `node` is one, else as
        normalized() falls back to the parameters. */
    float normalizedOf (juce::Component* node, const juce::StringArray& parameterIds) const;

    const NativePageLookup& lookup() const noexcept { return pageLookup; }

private:
    juce::StringArray parameterIdsOf (juce::Component& node) const;

    NativePageLookup pageLookup;
    juce::AudioProcessorValueTreeState& parameters;
};
} // namespace vornith::skin::native
