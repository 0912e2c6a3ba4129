#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui::r73
{
/** An on-screen pitch or modulation wheel, moved by dragging up and down.
    The pitch wheel springs back to the centre when let go. The value is kept
    in the property "performance.value", where a skin painter reads it. The
    wheel starts disabled: the page enables it once someone listens. */
class PerformanceWheel : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** `springLoaded` makes a pitch wheel (centre 0.5), else a modulation
        wheel (starting at 0). `onSend` hears every change the user makes. */
    PerformanceWheel (bool springLoaded, std::function<void (float)> onSend);

    /** The owner's display update; ignored while the user drags the wheel. */
    void setValue (float newValue);
    /** The user's change: stored, shown and reported. */
    void send (float newValue);
    /** Ends a drag as a release would. */
    void stopDrag();

    float getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }
    bool isSpringLoaded() const noexcept { return spring; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    void store (float newValue);
    void follow (const juce::MouseEvent&);
    void endDrag();

    std::function<void (float)> onSend;
    bool spring;
    bool dragging = false;
    float value;
    float valueAtDragStart = 0.0f;
};
} // namespace vornith::ui::r73
