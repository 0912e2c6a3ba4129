#include "UI/Controls/ShownInWindow.h"

namespace vornith::ui
{
bool ShownInWindow::operator() (const juce::Component& component)
{
    for (auto* shown = &component; shown != nullptr; shown = shown->getParentComponent())
        if (! shown->isVisible())
            return false;

    auto* peer = component.getPeer();
    return peer != nullptr && windows->canBeSeen (peer->getNativeHandle());
}
} // namespace vornith::ui
