#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <cstdint>
#include <functional>

namespace vornith::ui
{
/** One key of an on-screen keyboard: reports its press and release to the
    owner and lights while its note sounds. Sliding off a key releases it;
    entering another key with the button held does not press that one. */
class PianoKey : public juce::Component
{
public:
    using KeyCallback = std::function<void (std::uint8_t note, bool down)>;

    PianoKey (const ControlEnvironment* environment, std::uint8_t note, bool black, bool rightEdge,
              KeyCallback callback);

    std::uint8_t getNote() const noexcept { return note; }
    bool isPressed() const noexcept { return pressed; }
    bool isHeld() const noexcept { return held; }

    /** Set by the owner from whether the note sounds (MIDI input included). */
    void setHeld (bool isHeld);
    /** The owner's release when it closes pages or replaces the model. */
    void releaseIfPressed();

    static wireframe::QuarmeloLookAndFeel& fallbackLookAndFeel();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    const ControlEnvironment* environment;
    std::uint8_t note;
    bool black;
    bool rightEdge;
    bool pressed = false;
    bool held = false;
    KeyCallback keyCallback;
};
} // namespace vornith::ui
