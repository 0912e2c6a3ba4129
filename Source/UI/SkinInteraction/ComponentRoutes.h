#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::skin::r25
{
/** What stands behind a projected control of a skin picture. */
class ComponentRoutes
{
public:
    /** The live component behind one projected control and how it may be
        used. A plain value: it only refers to the component weakly, so a
        Target kept past the component's life reads as absent rather than
        pointing at freed memory. Resolvers hand out the default (empty)
        Target when they find no component. */
    struct Target
    {
        juce::Component::SafePointer<juce::Component> component;
        /** The part of the component the control stands for, in the
            component's own coordinates. */
        juce::Rectangle<int> region;
        juce::StringArray parameterIds;
        /** What in the live editor provides the control's state. */
        juce::String stateProvider;
        /** A projection entry to draw the control with, or void. */
        juce::var projection;
        bool visible = false;
        bool enabled = false;
        /** Drawn into the picture, but takes no input of its own. */
        bool paintOnly = false;

        /** True when there is no live component, whatever the other fields say. */
        bool isAbsent() const noexcept { return component.getComponent() == nullptr; }
    };
};
} // namespace vornith::skin::r25
