#include "UI/Panels/EnvelopePanel.h"

namespace vornith::ui044
{
EnvelopePanel::EnvelopePanel()
{
    setComponentID ("envelope.editor");
}

void EnvelopePanel::openExpanded()
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<EnvelopePanel> (this)]
    {
        if (safeThis != nullptr)
            ++safeThis->expandedRequestCount;
    });
}
} // namespace vornith::ui044
