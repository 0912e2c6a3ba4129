/*
 * Finds the live widget behind a skin control and reads what the skin needs from it. The page
 * lookup is asked for the source id first and for the ref only when that fails; the widget found
 * is then summed up as a Target with its bounds, parameter ids and click behaviour. Values come
 * from the widget when it is a slider, otherwise from the parameter tree. The class holds the tree
 * by reference, so the tree must outlive it.
 */
#include "UI/SkinSession/NativeSkinControls.h"

#include "State/Parameters/ParameterTables.h"
#include "UI/Controls/ParameterRotary.h"

namespace vornith::skin::native
{
NativeSkinControls::NativeSkinControls (NativePageLookup lookup, juce::AudioProcessorValueTreeState& tree)
    : pageLookup (std::move (lookup)),
      parameters (tree)
{
}

NativeSkinControls::Target NativeSkinControls::resolve (juce::StringRef sourceId, juce::StringRef ref) const
{
    auto* node = widgetAndWhetherRegistered (juce::String (sourceId), juce::String (ref)).first;
    if (node == nullptr)
        return {};

    return describe (*node, "Current native R73 widget");
}

NativeSkinControls::Target NativeSkinControls::describe (juce::Component& node, juce::StringRef stateProvider) const
{
    Target target;
    bool clicksSelf = false, clicksChildren = false;
    node.getInterceptsMouseClicks (clicksSelf, clicksChildren);

    target.component = &node;
    target.region = node.getLocalBounds();
    target.parameterIds = parameterIdsOf (node);
    target.stateProvider = juce::String (stateProvider);
    target.visible = node.isVisible();
    target.enabled = node.isEnabled();
    // Only the widget's own clicks count: one that ignores clicks itself but passes them to its
    // children is still paint-only.
    target.paintOnly = ! clicksSelf;
    return target;
}

std::pair<juce::Component*, bool> NativeSkinControls::widgetAndWhetherRegistered (const juce::String& sourceId,
                                                                                 const juce::String& ref) const
{
    if (auto* node = pageLookup.sourceNode (sourceId))
        return { node, true };
    return { pageLookup.sourceRef (ref), false };
}

juce::StringArray NativeSkinControls::parameterIdsOf (juce::Component& node) const
{
    if (auto* rotary = dynamic_cast<ui::ParameterRotary*> (&node))
    {
        // The knob says which control it edits now: the delay-time knob
        // edits the tempo division while the delay is synced.
        const auto index = preview::indexOf (rotary->targetControl());
        // An index past the table ends here with no ids; the knob does not fall back to its
        // component ID.
        if (index >= preview::controlIds.size())
            return {};

        const auto& id = preview::controlIds[index];
        return { juce::String (id.data(), id.size()) };
    }

    const auto componentId = node.getComponentID();
    if (componentId.isNotEmpty() && parameters.getParameter (componentId) != nullptr)
        return { componentId };

    return {};
}

float NativeSkinControls::normalized (const juce::String& controlId, const juce::StringArray& parameterIds) const
{
    return normalizedOf (pageLookup.sourceNode (controlId), parameterIds);
}

float NativeSkinControls::normalizedOf (juce::Component* node, const juce::StringArray& parameterIds) const
{
    // A null node fails the cast and goes on to the parameters. The proportion follows the
    // slider's skew; a linear 0 to 10 slider at 2.5 gives 0.25.
    if (auto* slider = dynamic_cast<juce::Slider*> (node))
        return static_cast<float> (slider->valueToProportionOfLength (slider->getValue()));

    // Ids the tree does not know are skipped, and getValue is already in 0 to 1.
    for (const auto& id : parameterIds)
        if (auto* parameter = parameters.getParameter (id))
            return parameter->getValue();

    return 0.0f;
}
} // namespace vornith::skin::native
