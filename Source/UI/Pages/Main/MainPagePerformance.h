#pragma once

// The synth page's own small components: output meters, performance wheels,
// the One Note dice, the free-rate arpeggiator button, the mood and MIDI
// export buttons and the preset label.

#include "UI/Pages/Main/MainPageImpl.h"

#include <functional>

namespace vornith::ui::r73
{
/** A level meter of sixteen segments; clicks pass through. */
class MainPage::Impl::Meter : public juce::Component
{
public:
    Meter();
    /** Non-finite or negative levels show as 0, above 1 as 1. */
    void setLevel (float level);
    float getLevel() const noexcept { return level; }
    void paint (juce::Graphics&) override;

private:
    float level = 0.0f;
};

/** A vertical performance wheel; the pitch wheel springs back to the centre. */
class MainPage::Impl::Wheel : public juce::Component, public juce::SettableTooltipClient
{
public:
    Wheel (Impl& owner, bool springLoaded);
    /** The owner's display update; ignored while the wheel is dragged. */
    void setValue (float value);
    /** The user's change, reported through the page's wheel callback. */
    void send (float value);
    /** Stops a drag as a release would. */
    void stopDrag();
    float getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;

private:
    void store (float value);

    Impl& owner;
    const bool spring;
    bool dragging = false;
    float value;
    float valueAtDragStart = 0.0f;
};

/** The One Note dice: a button that spins once when rolled. */
class MainPage::Impl::DiceButton : public juce::TextButton, private juce::Timer
{
public:
    DiceButton();
    /** Starts the spin from angle 0. */
    void animateRoll();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    void timerCallback() override;
    double rollStart = 0.0;
};

/** The arpeggiator's rate button; in free-rate mode a vertical drag sets the rate. */
class MainPage::Impl::ArpRateButton : public juce::TextButton
{
public:
    explicit ArpRateButton (Impl& owner);

private:
    Impl& owner;
};

/** The mood button; its left and right edges step to the previous and next mood. */
class MainPage::Impl::MoodButton : public juce::TextButton
{
public:
    MoodButton() = default;
};

/** The preset name display; a click opens the browser. */
class MainPage::Impl::PresetLabel : public juce::Label
{
public:
    PresetLabel();
    std::function<void()> onLabelClick;
    void mouseUp (const juce::MouseEvent&) override;
};

/** The MIDI export button: a click exports, a drag hands the MIDI to the host. */
class MidiExportButton : public juce::TextButton
{
public:
    MidiExportButton() = default;
    std::function<void()> onDragOut;
};
} // namespace vornith::ui::r73
