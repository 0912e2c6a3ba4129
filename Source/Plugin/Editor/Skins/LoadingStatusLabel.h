#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::plugin
{
/** The artwork loading status: a small label in the chrome band that spins
    while a skin's artwork loads. The timer running means "animate"; it only
    repaints. The label never takes a click, so whatever lies under it stays
    usable while artwork loads. Message thread only. */
class LoadingStatusLabel : public juce::Label, public juce::Timer
{
public:
    LoadingStatusLabel();

    static constexpr const char* componentId = "quarmelo.artwork.status";
    static constexpr const char* loadingText = "Loading QUARMELO";
    static constexpr const char* preparingText = "Preparing the interface...";
    static constexpr int framesPerSecond = 20;
    /** One turn of the arc, whatever the frame rate. */
    static constexpr juce::uint32 turnMilliseconds = 1200;
    /** The arc covers 252 degrees of the ring. */
    static constexpr float arcLength = 4.3982296f;

    static const juce::Colour background, ringColour, subtitleColour;

    /** Starts or stops the animation; repaints when that changed anything. */
    void setAnimating (bool animate);
    bool isAnimating() const noexcept { return isTimerRunning(); }

    /** Where the arc starts at a millisecond counter value: 0 at the top,
        clockwise, one turn per 1.2 s. */
    static float arcStartAngle (juce::uint32 milliseconds) noexcept;

    /** The millisecond counter the arc turns by; tests pin it. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    void paintAnimated (juce::Graphics&);
    void paintSpinner (juce::Graphics&, juce::Rectangle<float> square);
    void paintCaption (juce::Graphics&, juce::Rectangle<float> area);
};
} // namespace vornith::plugin
