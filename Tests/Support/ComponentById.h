#pragma once

// Finds a component by its component identifier anywhere below a root, as
// tests and benchmarks reach the children of a component that keeps them
// private.

#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace quarmelo::test
