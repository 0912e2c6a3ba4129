#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace quarmelo::skinart::effects
{
/** Engine ids as the rack numbers them: 0 delay, 1 reverb, 2 saturation,
    3 lo-fi, 4 modulation. */
inline constexpr std::array<const char*, 5> engineNames { "delay", "reverb", "saturation", "lofi", "modulation" };

/** An engine order: the engine at each board slot, slot 0 first. */
using EngineOrder = std::array<int, 5>;

/** The order the rack starts in: saturation, lo-fi, modulation, delay, reverb. */
inline constexpr EngineOrder defaultEngineOrder { 2, 3, 4, 0, 1 };

/** The x origin of board slot 0..4 in page units. */
constexpr int slotOriginX (int slot) noexcept { return 128 + 260 * slot; }

/** One live widget of the pedal board, as an effects skin projects it. */
struct LiveControl
{
    juce::String sourceId;
    juce::String ref;
    /** Page coordinates, measured from the widget itself. */
    juce::Rectangle<int> frame;
    juce::StringArray parameterIds;
    /** A knob: the skin photographs it at every state. */
    bool rotary = false;
};

/** The live effects pedal board over the instrument's real parameter tree,
    laid out at its 1536 x 872 design size: the one source of every frame,
    binding and legend the effects artwork carries. Needs JUCE's GUI side
    initialised by the caller; message thread only. */
class LiveBoard
{
public:
    LiveBoard();
    ~LiveBoard();

    static constexpr int pageWidth = 1536;
    static constexpr int pageHeight = 872;

    /** Puts every engine where `order` says, as a reorder on the page would. */
    void showOrder (const EngineOrder& order);

    /** The page frame of an engine's module at the order shown. */
    juce::Rectangle<int> moduleFrame (int engine) const;
    /** The module's housing plate (its drag face) at the order shown. */
    juce::Rectangle<int> housingFrame (int engine) const;

    /** The module's knobs, selectors, switch, light, title and housing, in
        page coordinates at the order shown. */
    std::vector<LiveControl> moduleControls (int engine) const;
    /** The rail and page controls that stay where they are when pedals move. */
    std::vector<LiveControl> chassisControls() const;

    /** Whether the effects skin session paints the control's content over
        the picture at run time, the control presented as a part `presented`
        with live presentations (version 3) describes it: the picture must
        then show its chrome only. Asks the session's own capture rule of
        the control's live widget as it shows now. */
    bool sessionRepaints (const LiveControl& control, const juce::var& projectionEntry, bool presented) const;

    /** The page painted at `scale` pixels per unit at the order shown: with
        its modules, or the board alone; with every widget's content, or in
        the widgets' chrome only. */
    juce::Image paint (float scale, bool withModules, bool withContent = true);

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace quarmelo::skinart::effects
