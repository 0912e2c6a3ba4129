#pragma once

// The pedal board of a real editor shown in a window, and pedal drags that
// reach it the way a musician's do: pointer events through the window's
// peer, in editor coordinates, whatever lies over the page.

#include "Plugin/Editor/PluginEditor.h"
#include "UI/Pages/Effects/EffectsPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace quarmelo::test
{
/** Opens the pedal board in place of the synth page, as the FX page button
    does; throws std::logic_error when the artboard shows no board. */
vornith::ui::r73::EffectsPage& openPedalBoard (VornithAudioProcessorEditor& editor);

/** The source id the page stamps on a pedal's drag face. */
juce::String dragFaceSourceId (const vornith::ui::r73::EffectsPage& page, std::uint8_t effectId);

/** A point of a pedal's drag face that no knob or switch covers, in the
    page's coordinates: pressing there picks the pedal up. Throws
    std::logic_error when the face has no such point. */
juce::Point<float> liveGrip (const vornith::ui::r73::EffectsPage& page, std::uint8_t effectId);

/** A pointer pressed at a point of the window, moved in steps and released
    (at the latest when the object goes). */
class PointerDrag
{
public:
    PointerDrag (juce::Component& window, juce::Point<float> from);
    ~PointerDrag();

    PointerDrag (const PointerDrag&) = delete;
    PointerDrag& operator= (const PointerDrag&) = delete;

    /** Moves the held pointer to `to` in `steps` equal moves. */
    void moveTo (juce::Point<float> to, int steps = 4);
    void release();

    juce::Point<float> position() const noexcept { return at; }

private:
    juce::Component& window;
    juce::Point<float> at;
    juce::int64 time;
    bool held = true;
};
} // namespace quarmelo::test
