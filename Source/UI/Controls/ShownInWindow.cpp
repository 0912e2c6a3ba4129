/*
 * Walks up from the component to find a hidden parent before asking about its window; a component
 * without a window counts as not shown.
 */
#include "UI/Controls/ShownInWindow.h"

#include "UI/Controls/WindowVisibility.h"

namespace vornith::ui
{
ShownInWindow::ShownInWindow() = default;

ShownInWindow::~ShownInWindow() = default;

bool ShownInWindow::operator() (const juce::Component& component)
{
    for (auto* shown = &component; shown != nullptr; shown = shown->getParentComponent())
        if (! shown->isVisible())
            return false;

    auto* peer = component.getPeer();
    return peer != nullptr && windows->canBeSeen (peer->getNativeHandle());
}
} // namespace vornith::ui
