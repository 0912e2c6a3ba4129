#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui044
{
/** The companion envelope panel the artboard keeps beside the LFO panel.

    Interim: the main page draws and selects its envelopes itself, so the
    panel only keeps its tab and takes the artboard's refresh; its compact
    and expanded editors come with the envelope editor. */
class EnvelopePanel : public juce::Component
{
public:
    EnvelopePanel();

    /** Re-reads the model; there is nothing shown to update yet. */
    void refresh() {}

    int getTab() const noexcept { return tab; }
    void setTab (int index) noexcept { tab = index == 1 ? 1 : 0; }

    /** Asks for the expanded editor one message-loop turn later, so a page
        that closes itself first is gone by then. Until the expanded editor
        exists the request is only counted. */
    void openExpanded();
    int expandedRequests() const noexcept { return expandedRequestCount; }

private:
    int tab = 0;
    int expandedRequestCount = 0;
};
} // namespace vornith::ui044
