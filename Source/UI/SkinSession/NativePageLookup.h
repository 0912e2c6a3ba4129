#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui::r73
{
class MainPage;
class EffectsPage;
}

namespace vornith::skin::native
{
/** The lookups a skin session makes on its live page, held weakly: once the
    page is gone `page()` gives null and every lookup finds nothing. */
struct NativePageLookup
{
    /** The live page, or null once it is destroyed. */
    std::function<juce::Component*()> page;
    /** The component registered under a design source id, or null. */
    std::function<juce::Component*(const juce::String& sourceId)> findSourceNode;
    /** The first live, visible component stamped with an element ref, or null. */
    std::function<juce::Component*(const juce::String& sourceRef)> findSourceRef;

    /** The synth page's own lookups through a weak reference to it. */
    static NativePageLookup of (ui::r73::MainPage& mainPage);
    /** The pedal board's own lookups through a weak reference to it. */
    static NativePageLookup of (ui::r73::EffectsPage& effectsPage);

    bool alive() const { return page && page() != nullptr; }
    juce::Component* sourceNode (const juce::String& sourceId) const;
    juce::Component* sourceRef (const juce::String& sourceRef) const;
};
} // namespace vornith::skin::native
