/*
 * Wraps a live page in three callbacks that share one weak reference, so callers can look up
 * components without knowing the page's type. Both pages go through the same template, which needs
 * only findSourceNode and findSourceRef on the page.
 */
#include "UI/SkinSession/NativePageLookup.h"

#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"

namespace vornith::skin::native
{
namespace
{
// Every lookup goes through the weak reference, so a lookup kept past the
// page's life finds nothing instead of touching freed memory.
template <typename Page>
NativePageLookup weakLookupOf (Page& livePage)
{
    // Each lambda copies this weak pointer and tests it again at every call. The component a
    // lookup returns is a raw pointer, so it must not be kept past the page's life.
    const juce::Component::SafePointer<Page> weak (&livePage);

    NativePageLookup lookup;
    lookup.page = [weak]() -> juce::Component* { return weak.getComponent(); };
    lookup.findSourceNode = [weak] (const juce::String& sourceId) -> juce::Component* {
        auto* live = weak.getComponent();
        return live != nullptr ? live->findSourceNode (sourceId) : nullptr;
    };
    lookup.findSourceRef = [weak] (const juce::String& sourceRef) -> juce::Component* {
        auto* live = weak.getComponent();
        return live != nullptr ? live->findSourceRef (sourceRef) : nullptr;
    };
    return lookup;
}
} // namespace

NativePageLookup NativePageLookup::of (ui::r73::MainPage& mainPage)
{
    return weakLookupOf (mainPage);
}

NativePageLookup NativePageLookup::of (ui::r73::EffectsPage& effectsPage)
{
    return weakLookupOf (effectsPage);
}

// The callback is tested as well because calling an empty std::function throws; a
// default-constructed lookup therefore yields null.
juce::Component* NativePageLookup::sourceNode (const juce::String& sourceId) const
{
    return alive() && findSourceNode ? findSourceNode (sourceId) : nullptr;
}

juce::Component* NativePageLookup::sourceRef (const juce::String& sourceRef) const
{
    return alive() && findSourceRef ? findSourceRef (sourceRef) : nullptr;
}
} // namespace vornith::skin::native
