#pragma once

#include "DSP/OutputScope.h"
#include "UI/Panels/ScopeDisplay.h"
#include "UI/Preferences/ScopePreference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace vornith::ui044
{
/** The output scope ("output.scope"): the classic triggered trace of both
    channels, or the lissajous or ribbon visualiser, as the user's shared
    visualiser preference says. Its owner hands it one frame per timer tick;
    the view keeps the last frame it was given. Clicks pass through it. */
class OutputScopeView : public juce::Component, public juce::ChangeListener
{
public:
    /** Where the view reads the time, in high-resolution milliseconds; tests
        replace it to step the gain's release. */
    using Clock = double (*)();

    static constexpr int emptyFramesBeforeClearing = 4;

    OutputScopeView();
    ~OutputScopeView() override;

    /** This tick's frame, or an empty one (count 0) when none arrived: up to
        three empty frames in a row keep the picture, the fourth clears it once. */
    void pushSnapshot (const dsp::OutputScopeSnapshot& snapshot);

    void setVisualizerView (ui::orbelisk::View view);

    /** Paints the visualiser picture of the current frame into `area`; false,
        painting nothing, in the waveform view (the caller draws the trace). */
    bool paintOrbelisk (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void setClock (Clock newClock) noexcept { clock = newClock != nullptr ? newClock : &defaultClock; }

    float getGain() const noexcept { return gain; }
    const dsp::OutputScopeSnapshot& getFrame() const noexcept { return frame; }
    std::uint64_t getFrameCounter() const noexcept { return frameCounter; }
    int getEmptyFrameCount() const noexcept { return emptyFrames; }
    const ui::orbelisk::Display& getDisplay() const noexcept { return display; }

    /** The first rising zero crossing of the left channel within the first
        half of the frame's `count` samples; 0 when there is none. */
    static std::size_t triggerIndex (const dsp::OutputScopeSnapshot& frame, std::size_t count) noexcept;

private:
    static double defaultClock() { return juce::Time::getMillisecondCounterHiRes(); }

    /** A new frame counter value, its gain and a repaint. */
    void advanceFrame();
    void paintTrace (juce::Graphics& g, juce::Rectangle<float> inner);

    juce::SharedResourcePointer<ui::orbelisk::Preference> preference;
    ui::orbelisk::Display display;
    float gain = 20.0f;
    dsp::OutputScopeSnapshot frame;
    std::uint64_t frameCounter = 1;
    int emptyFrames = 0;
    Clock clock = &defaultClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputScopeView)
};
} // namespace vornith::ui044
