/*
 * Walks a synthetic page's live component tree for each question, so a widget that is added,
 * hidden or retagged between two calls is seen at once.
 */
#include "SyntheticLookup.h"

namespace quarmelo::test
{
SyntheticLookup::SyntheticLookup (SyntheticPage& synthetic)
    : page (synthetic)
{
}

// Depth first, a widget before its children. A hidden widget is not returned itself, but its
// children are still searched and judged by their own flag.
juce::Component* findVisibleByRef (juce::Component& root, const juce::String& ref)
{
    for (auto* child : root.getChildren())
    {
        if (child->isVisible() && child->getProperties()["r73.sourceRef"].toString() == ref)
            return child;

        if (auto* found = findVisibleByRef (*child, ref))
            return found;
    }
    return nullptr;
}

juce::String failureOf (const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& failure)
    {
        return failure.what();
    }
    return {};
}

// The closures keep a pointer to this object, so it must outlive the result.
vornith::skin::native::NativePageLookup SyntheticLookup::lookup()
{
    vornith::skin::native::NativePageLookup result;
    result.page = [this]() -> juce::Component* { return alive ? page.root.get() : nullptr; };
    // Like the page's tables, which register no widget under an empty name.
    result.findSourceNode = [this] (const juce::String& id) {
        return id.isEmpty() ? nullptr : findBySourceId (*page.root, id);
    };
    result.findSourceRef = [this] (const juce::String& ref) {
        return ref.isEmpty() ? nullptr : findVisibleByRef (*page.root, ref);
    };
    return result;
}
} // namespace quarmelo::test
