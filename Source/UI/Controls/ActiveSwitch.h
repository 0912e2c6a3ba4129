#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui
{
/** An on/off switch; the effect strips draw it as a bypass button. A click,
    Space or Return toggles it as one gesture; a double-click returns it to
    its default as another. */
class ActiveSwitch : public juce::Component, public RegisteredControl
{
public:
    ActiveSwitch (const ControlEnvironment& environment, preview::Control control, bool bypassStyle);

    void refreshFromModel() override;

    bool isOn() const noexcept { return on; }
    bool isPressed() const noexcept { return pressed; }

    static wireframe::QuarmeloLookAndFeel& fallbackLookAndFeel();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    bool readOn() const;
    void toggle();

    preview::Control control;
    bool bypassStyle;
    bool on = false;
    bool pressed = false;
};
} // namespace vornith::ui
