#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui::r73
{
/** The arpeggiator's rate button. With tempo sync a click opens the rate
    menu; with a free rate the button is also a vertical fader: dragging up
    raises the rate, 120 pixels to an octave (600 with Shift held), within
    0.1..40 Hz. A press in free mode is reported to the owner as the start of
    a rate gesture whether or not it becomes a drag, so the owner can group
    the rate changes into one edit; a click without movement still opens the
    menu. */
class ArpeggiatorRateButton : public juce::TextButton
{
public:
    static constexpr float lowestRate = 0.1f;
    static constexpr float highestRate = 40.0f;
    static constexpr float pixelsPerOctave = 120.0f;
    static constexpr float finePixelsPerOctave = 600.0f;

    /** What the button reads and reports: the page's arpeggiator state and
        its rate-gesture report. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** True while the One Note engine holds the arpeggiator's settings. */
        virtual bool rateLocked() const = 0;
        virtual bool rateTempoSynced() const = 0;
        /** The free rate in Hz. */
        virtual float freeRate() const = 0;
        /** A free-rate press began; reported once until it ends. */
        virtual void rateGestureStarted() = 0;
        /** The press ended or was cancelled; a no-op when none is reported. */
        virtual void rateGestureEnded() = 0;
        virtual void rateDragged (float hz) = 0;
    };

    explicit ArpeggiatorRateButton (Owner& owner);

    /** The rate a vertical drag of `dy` pixels (positive downwards) from
        `rateAtPress` gives. */
    static float draggedRate (float rateAtPress, int dy, bool fine) noexcept;

    bool isPressInProgress() const noexcept { return pressed; }
    /** Drops a press in progress without telling the owner (the owner's
        cancel ends its own report). */
    void forgetPress() noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    bool freeDragAllowed() const;
    void endPress();
    void runClick (const juce::MouseEvent&);

    Owner& owner;
    float rateAtPress = 0.0f;
    bool pressed = false;
    bool dragged = false;
};
} // namespace vornith::ui::r73
