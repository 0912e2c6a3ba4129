#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::plugin
{
/** The opaque ground a full page sits on while it is open. It covers the
    artboard, keeps keyboard focus among the page's controls and hands an
    Escape that no control took to `onEscape`. */
class EffectsBackdrop : public juce::Component
{
public:
    static constexpr juce::uint32 colour = 0xFFE5E1D7;

    EffectsBackdrop();

    /** Run by an Escape pressed inside the backdrop; may be empty. */
    std::function<void()> onEscape;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
};
} // namespace vornith::plugin
