#pragma once

#include "UI/SkinInteraction/ComponentRoutes.h"

#include <functional>

namespace vornith::ui
{
class EffectStrip;
}

namespace vornith::ui044
{
class EditorTabs;
}

namespace vornith::skin::r25::routetree
{
/** Calls `visit` on `component`, then on each child in child order (pre-order).
    `visit` returns false to stop the walk; the walk then returns false too. */
bool walk (juce::Component& component, const std::function<bool (juce::Component&)>& visit);

/** The first component in walk order whose component ID is `id`, else null. */
juce::Component* find (juce::Component& root, juce::StringRef id);

/** [x, y, width, height] */
juce::var rectangle (juce::Rectangle<int> r);

/** The component's bounds in the root's coordinates. */
juce::Rectangle<int> areaInRoot (juce::Component& root, juce::Component& component);

/** True when `component` and every ancestor below `root` are visible. */
bool visibleUpTo (const juce::Component& root, const juce::Component& component);

/** The parent's component ID, empty without a parent. */
juce::String parentIdOf (const juce::Component& component);

/** Tab cell `index` of a tab row in the row's own coordinates: its placed
    area when it has one, else an even share of the width inset by 2. */
juce::Rectangle<int> tabCell (const ui044::EditorTabs& tabs, int index);

/** The drag grip of a rack strip in the strip's own coordinates. */
juce::Rectangle<int> dragHandleOf (const ui::EffectStrip& strip);
} // namespace vornith::skin::r25::routetree
