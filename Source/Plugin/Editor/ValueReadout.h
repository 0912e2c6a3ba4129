#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::plugin
{
/** The floating value readout a knob shows while it is dragged: a dark
    rounded label above the control, or below it near the top edge, kept
    8 units inside the artboard. */
class ValueReadout : public juce::Component
{
public:
    ValueReadout();

    /** The readout's width for a text `textWidth` units wide. */
    static int widthForText (float textWidth) noexcept;

    /** Where the readout goes for a control at `control` (artboard
        coordinates) inside an artboard of `artboard` size. */
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> control, juce::Rectangle<int> artboard,
                                           int readoutWidth) noexcept;

    /** Shows `text` for `target`, placed by `boundsFor` in the parent. */
    void showFor (juce::Component& target, const juce::String& text);
    /** Hides the readout and forgets its control. */
    void dismiss();

    juce::Component* describedComponent() const noexcept { return described.getComponent(); }
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::Component::SafePointer<juce::Component> described;
    juce::String text;
};
} // namespace vornith::plugin
