#pragma once

#include "UI/SkinSurface/NativeProjection.h"

#include <memory>
#include <vector>

namespace quarmelo::test
{
/** A live page built from plain components, registered the way the synth
    pages register theirs: each carries "r73.sourceId" and "r73.sourceRef"
    component properties. The resolver finds a widget by source id the way a
    skin session does and reports a widget that takes no clicks as
    paint-only. */
class SyntheticPage
{
public:
    SyntheticPage();

    /** A widget at `bounds` inside `parent` (the root when null). */
    juce::Component& add (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> bounds,
                          juce::Component* parent = nullptr);

    /** A panel without identity, to nest widgets in. */
    juce::Component& addPanel (juce::Rectangle<int> bounds);

    vornith::skin::native::NativeProjection::Resolver resolver();

    /** A projection control recorded for a frame, with a valid quad. */
    static juce::var control (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<double> frame);
    /** A projection with these controls and a 2000 x 1000 framing. */
    static juce::var projection (const juce::Array<juce::var>& controls);
    /** A control recorded at the widget's current place on the page. */
    juce::var controlFor (const juce::Component& widget) const;

    std::unique_ptr<juce::Component> root;
    std::vector<std::unique_ptr<juce::Component>> owned;
    /** Components the resolver hands out for a source id instead of
        searching the page (widgets living elsewhere). */
    std::map<juce::String, juce::Component*> elsewhere;
};

juce::Component* findBySourceId (juce::Component& root, const juce::String& sourceId);

/** The Target a skin session gives for a live widget: the whole widget as
    the region, paint-only when it takes no clicks itself; the empty Target
    for none. */
vornith::skin::r25::ComponentRoutes::Target sessionTargetFor (juce::Component* widget);
} // namespace quarmelo::test
