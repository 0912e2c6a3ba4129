#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui
{
/** The segment names of a control: its choice names for a choice parameter,
    otherwise "OFF" and "ON". */
juce::StringArray segmentNamesFor (const ControlEnvironment& environment, preview::Control control);

/** A row of equal segments for a choice parameter; a click on a segment
    chooses it as one gesture. */
class SegmentedTab : public juce::Component, public RegisteredControl
{
public:
    /** Empty `names` takes segmentNamesFor. */
    SegmentedTab (const ControlEnvironment& environment, preview::Control control, juce::StringArray names);

    void refreshFromModel() override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    const juce::StringArray& getNames() const noexcept { return names; }

    /** The segment under x for a tab `width` px wide with `count` segments:
        the segments are width / count whole pixels wide, and a tab narrower
        than its segments always picks the first. */
    static int segmentAt (int x, int width, int count);

    static wireframe::QuarmeloLookAndFeel& fallbackLookAndFeel();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int readIndex() const;

    preview::Control control;
    juce::StringArray names;
    int selectedIndex = 0;
};
} // namespace vornith::ui
