#pragma once

#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui044
{
/** An oscillator's filter-target button: F1, F2 or F3 over two switches,
    the oscillator's filter-2 flag (the control) and its filter-3 flag (the
    partner). Each click moves on to the next filter, F3 back to F1. */
class BinaryChoiceButton : public juce::Component, public ui::RegisteredControl
{
public:
    BinaryChoiceButton (const ui::ControlEnvironment& environment, preview::Control control);

    void refreshFromModel() override;

    /** 0 = F1, 1 = F2, 2 = F3. */
    int getState() const noexcept { return state; }

    /** The filter-3 flag of an oscillator's filter-2 flag. */
    static preview::Control partnerOf (preview::Control control);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int readState() const;
    void advance();

    preview::Control control;
    preview::Control partner;
    std::uint8_t state = 0;
};
} // namespace vornith::ui044
