#include "UI/Controls/ShownInWindow.h"

namespace vornith::ui
{
bool ShownInWindow::operator() (const juce::Component& component)
{
    for (auto* shown = &component; shown != nullptr; shown = shown->getParentComponent())
        if (! shown->isVisible())
            return false;

    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    if (! asked || now - askedAt >= 1000)
    {
        minimised = peer->isMinimised();
        askedAt = now;
        asked = true;
    }
    return ! minimised;
}
} // namespace vornith::ui
