/*
 * Listens to chosen parameters of one tree and turns each change callback into a noteChange,
 * keeping the ids so the destructor can undo the same registrations.
 */
#include "Plugin/ParameterChangeCounter.h"

namespace vornith::plugin
{
ParameterChangeCounter::~ParameterChangeCounter()
{
    // The tree is reached through a plain pointer, so it must outlive this object once listenTo
    // has run.
    if (listenedTree != nullptr)
        for (const auto& id : listenedIds)
            listenedTree->removeParameterListener (id, this);
}

void ParameterChangeCounter::listenTo (juce::AudioProcessorValueTreeState& tree, std::string_view id)
{
    // One tree per processor: every id belongs to the same one.
    jassert (listenedTree == nullptr || listenedTree == &tree);
    listenedTree = &tree;
    const juce::String name (id.data(), id.size());
    tree.addParameterListener (name, this);
    listenedIds.add (name);
}

void ParameterChangeCounter::parameterChanged (const juce::String&, float)
{
    noteChange();
}
} // namespace vornith::plugin
