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

private:
    int tab = 0;
};
} // namespace vornith::ui044
