#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vornith::skin::r25
{
/** What stands behind a projected control of a skin picture, and the route
    table from a rendered surface inventory to the live components that stand
    exactly where each surface was rendered.

    The table is built once from an inventory and a projection and never
    changes; every resolve walks the live tree again, so a route follows
    components that were recreated, hidden or moved. Message thread only. */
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

    /** Identity and geometry of one candidate component; never a pointer. */
    struct Selector
    {
        juce::String componentId;
        /** The parent's component ID, empty without a parent. */
        juce::String parentId;
        /** Bounds relative to the parent. */
        juce::Rectangle<int> localBounds;
        /** The key's note number for a piano key, else -1. */
        int midiNote = -1;
    };

    /** One rendered surface and the live component it was matched to. */
    struct Route
    {
        juce::String sourceId;
        juce::String ref;
        juce::String sourceName;
        juce::String sourceType;
        juce::String kind;
        juce::String stateProvider;
        /** Why the surface stays unresolved; empty when it is routed. */
        juce::String issue;
        juce::Rectangle<int> documentFrame;
        /** The painted area in the selected component's coordinates (paint-only routes). */
        juce::Rectangle<int> paintBounds;
        /** Candidates in order of preference. */
        std::vector<Selector> selectors;
        /** The tab cell of a bank-cell route, else -1. */
        int cellIndex = -1;
        bool paintOnly = false;
        /** The projection "controls" entry of this surface. */
        juce::var projection;
    };

    /** Builds the table over `root` (the artboard). Throws std::runtime_error
        with a one-line reason when the inventory or projection do not fit
        the live tree; nothing of a half-built table survives. */
    ComponentRoutes (juce::Component& root,
                     juce::AudioProcessorValueTreeState& parameters,
                     const juce::var& inventory,
                     const juce::var& projection);

    /** The live Target of the first route for `sourceId`, built anew from the
        component tree; empty for an unknown or unresolved surface or once the
        root is gone. */
    Target resolve (juce::StringRef sourceId) const;

    /** The source id of the first route with `ref`, else an empty string. */
    juce::String sourceIdForRef (juce::StringRef ref) const;

    /** The table and what each surface resolves to now, as one JSON document
        for the people who render skin art. */
    juce::var contract() const;

    const std::vector<Route>& getRoutes() const noexcept { return routes; }
    bool isR26() const noexcept { return r26; }

private:
    juce::Component::SafePointer<juce::Component> root;
    juce::AudioProcessorValueTreeState* parameters;
    std::vector<Route> routes;
    bool r26 = false;
};
} // namespace vornith::skin::r25
