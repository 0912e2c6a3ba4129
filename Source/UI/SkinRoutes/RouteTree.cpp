/*
 * Searches and measures the component tree on behalf of the skin routes. The id search is built on
 * the general walk and relies on its early stop, while the remaining helpers work directly on the
 * component they are given. No state is kept here, so answers follow the current layout and
 * visibility.
 */
#include "UI/SkinRoutes/RouteTree.h"

#include "UI/Panels/EditorTabs.h"
#include "UI/Panels/EffectStrip.h"

namespace vornith::skin::r25::routetree
{
bool walk (juce::Component& component, const std::function<bool (juce::Component&)>& visit)
{
    if (! visit (component))
        return false;

    for (auto* child : component.getChildren())
        if (! walk (*child, visit))
            return false;

    return true;
}

juce::Component* find (juce::Component& root, juce::StringRef id)
{
    juce::Component* found = nullptr;
    walk (root, [&] (juce::Component& component)
    {
        if (component.getComponentID() == id)
            found = &component;
        // Stopping at the first hit keeps a later component with the same ID from replacing it.
        return found == nullptr;
    });
    return found;
}

juce::var rectangle (juce::Rectangle<int> r)
{
    return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

juce::Rectangle<int> areaInRoot (juce::Component& root, juce::Component& component)
{
    if (&component == &root)
        return root.getLocalBounds();
    return root.getLocalArea (&component, component.getLocalBounds());
}

bool visibleUpTo (const juce::Component& root, const juce::Component& component)
{
    // The root's own visibility is not tested, so a hidden root does not make its descendants
    // count as hidden.
    for (auto* node = &component; node != nullptr && node != &root; node = node->getParentComponent())
        if (! node->isVisible())
            return false;
    return true;
}

juce::String parentIdOf (const juce::Component& component)
{
    if (auto* parent = component.getParentComponent())
        return parent->getComponentID();
    return {};
}

juce::Rectangle<int> tabCell (const ui044::EditorTabs& tabs, int index)
{
    if (index >= 0 && index < (int) tabs.tabAreas.size())
        return tabs.tabAreas[(size_t) index];

    // At least one cell is assumed, which avoids dividing by zero on a row without labels. With
    // three labels and a width of 300, cell 1 starts at 102 and is 96 wide.
    const int count = juce::jmax (1, tabs.labels.size());
    const int width = tabs.getWidth();
    return { index * width / count + 2, 0, juce::jmax (0, width / count - 4), juce::jmax (0, tabs.getHeight()) };
}

juce::Rectangle<int> dragHandleOf (const ui::EffectStrip& strip)
{
    const auto& g = strip.getGeometry();
    // Subtracting the strip's origin makes the grip local: a handle at 110 on a strip at 100 lies
    // at 10.
    return { g.handleX - g.x, g.handleY - g.y, g.handleW, g.handleH };
}
} // namespace vornith::skin::r25::routetree
