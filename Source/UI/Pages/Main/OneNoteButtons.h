#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui::r73
{
/** The One Note mood button. Its left and right 20-pixel zones step to the
    previous and next mood; the middle opens the mood list. During its own
    click the property "mood.step" says which (-1, 1 or 0), so the click
    handler and a skin painter read the same thing; it is 0 otherwise. */
class MoodStepButton : public juce::TextButton
{
public:
    static constexpr int stepZoneWidth = 20;

    MoodStepButton();

    /** The step a release at local `x` asks for: -1, 0 or 1. */
    static int stepForRelease (int x, int width) noexcept;

    void mouseUp (const juce::MouseEvent&) override;
};

/** The One Note MIDI export button: a click opens the export options, a drag
    of more than 5 pixels hands the phrase to the host as a MIDI file instead
    (reported once per press through `onDragOut`). */
class MidiExportButton : public juce::TextButton
{
public:
    static constexpr int dragThreshold = 5;

    std::function<void()> onDragOut;

    bool wasDraggedOut() const noexcept { return dragged; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool dragged = false;
};
} // namespace vornith::ui::r73
