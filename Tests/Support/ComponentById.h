#pragma once

// Finds a component by its component identifier anywhere below a root, as
// tests and benchmarks reach the children of a component that keeps them
// private.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quarmelo::test
{
/** The root or the first descendant (depth first) with this identifier, or
    null. */
inline juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;

    return nullptr;
}

/** Every component of a kind at or below `root`, depth first. */
template <typename Kind>
std::vector<Kind*> componentsOf (juce::Component& root)
{
    std::vector<Kind*> found;
    if (auto* own = dynamic_cast<Kind*> (&root))
        found.push_back (own);
    for (auto* child : root.getChildren())
        for (auto* below : componentsOf<Kind> (*child))
            found.push_back (below);
    return found;
}
} // namespace quarmelo::test
