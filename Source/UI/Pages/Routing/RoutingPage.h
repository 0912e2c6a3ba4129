#pragma once

#include "Preview/UiModel.h"
#include "UI/Look/CompactControlLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace vornith::ui
{
/** The page on which the player decides, for each of the three oscillators,
    which of the five effects its signal passes (a 3 x 5 grid of on/off route
    buttons) and which MIDI keys play it (a small keyboard per oscillator to
    drag an inclusive note range, low and high note menus, and the presets
    "ALL NOTES" and "ONE NOTE SPLIT").

    The page works on the model directly: its widgets are not bound controls,
    so its owner calls `refreshFromModel` whenever the model may have moved.
    Everything is laid out on a fixed 1000 x 470 canvas that is scaled
    uniformly into the page and centred. */
class RoutingPage : public juce::Component
{
public:
    static constexpr int canvasWidth = 1000;
    static constexpr int canvasHeight = 470;

    /** The effect id shown in display column 0..4 (SAT, LOFI, MOD, DELAY,
        REVERB); ids are 0 delay, 1 reverb, 2 saturation, 3 lo-fi, 4 modulation. */
    static constexpr std::size_t slots[5] { 2, 3, 4, 0, 1 };
    static constexpr const char* columnNames[5] { "SAT", "LOFI", "MOD", "DELAY", "REVERB" };

    /** Route of oscillator 1..3 to effect id 0..4 ("oscN.fx.delay" ...). */
    static vornith::preview::Control routeControl (int oscillator, std::size_t effect) noexcept;
    /** Lowest and highest key of oscillator 1..3 ("oscN.key.low", "oscN.key.high"). */
    static vornith::preview::Control lowKeyControl (int oscillator) noexcept;
    static vornith::preview::Control highKeyControl (int oscillator) noexcept;
    /** The MIDI note a key control's normalised value stands for (n / 127, nearest, ties to even). */
    static int noteOfValue (float normalisedValue) noexcept;
    /** The canvas scale for a page w x h: the larger of 0.1 and the fit with a margin. */
    static float canvasScaleFor (int width, int height) noexcept;
    /** Canvas to page: that scale, then centred in the page. */
    static juce::AffineTransform canvasTransformFor (int width, int height) noexcept;
    /** Where the route button of oscillator 1..3 and display column 0..4 sits on the canvas. */
    static juce::Rectangle<int> routeButtonArea (int oscillator, int column) noexcept;
    /** A note's name as every text of the page shows it: sharps, octave, middle C = C4. */
    static juce::String noteName (int note);

    //==============================================================================
    /** An on/off button that toggles on every click and paints its own dot
        and "ON"/"OFF" caption. */
    class RouteButton : public juce::Button
    {
    public:
        RouteButton();
        void paintButton (juce::Graphics&, bool over, bool down) override;
        void resized() override;

    private:
        // The two captions' outlines, built when the size changes rather than
        // on every paint.
        juce::Path onCaption, offCaption;
    };

    /** A keyboard of the 128 MIDI notes across its width on which a drag
        selects an inclusive note range, shown highlighted. */
    class KeyRange : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        static constexpr int whiteKeyCount = 75;

        KeyRange();
        ~KeyRange() override;

        /** Shows low..high (a low above high shows no key highlighted). */
        void setRange (int low, int high);
        int getLow() const noexcept { return low; }
        int getHigh() const noexcept { return high; }
        bool isDragging() const noexcept { return dragging; }

        /** The note under a point: black keys first, then white keys, then
            the white key under x whatever the height. */
        int noteAt (juce::Point<float> point) const;
        /** The rectangle of a note's key in a keyboard w x h. */
        static juce::Rectangle<float> keyBounds (int note, float width, float height);
        static bool isBlack (int note) noexcept;

        /** Ends a drag in progress as a release would; nothing without one. */
        void endDrag();

        std::function<void()> onDragStarted;
        std::function<void()> onDragEnded;
        std::function<void (int, int)> onRangeChanged;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        void selectTowards (juce::Point<float> position);
        void paintKeys (juce::Graphics&, bool black) const;

        juce::Path octaveNames;   // "C-1" .. "C9" under their keys, built when the size changes
        int low = 0;
        int high = 127;
        int anchor = 0;
        bool dragging = false;
    };

    //==============================================================================
    explicit RoutingPage (vornith::preview::UiModel& model);
    ~RoutingPage() override;

    /** Takes the route states, the key ranges and the note menus from the model. */
    void refreshFromModel();
    /** The two presets: every oscillator on all notes, or the three split ranges. */
    void setRanges (bool split);

    RouteButton& routeButton (int oscillator, int column) { return routeButtons[index (oscillator, column)]; }
    KeyRange& keyRange (int oscillator) { return keyRanges[(std::size_t) (oscillator - 1)]; }
    juce::ComboBox& lowMenu (int oscillator) { return noteMenus[(std::size_t) (oscillator - 1) * 2]; }
    juce::ComboBox& highMenu (int oscillator) { return noteMenus[(std::size_t) (oscillator - 1) * 2 + 1]; }
    juce::TextButton& allNotesButton() { return allNotes; }
    juce::TextButton& splitButton() { return split; }
    juce::Component& getCanvas() { return canvas; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    /** The component every widget sits on, scaled into the page; it paints
        through the page's callback. */
    class Canvas : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&)> onPaint;
        void paint (juce::Graphics& g) override
        {
            if (onPaint)
                onPaint (g);
        }
    };

    /** A text already turned into its outline, with its colour. */
    struct CanvasText
    {
        juce::Path outline;
        juce::Colour colour;
    };

    static std::size_t index (int oscillator, int column) noexcept
    {
        return (std::size_t) (5 * (oscillator - 1) + column);
    }

    void buildRouteButtons();
    void buildKeyboards();
    void buildNoteMenu (juce::ComboBox& menu, int oscillator, bool high);
    void buildPresetButtons();
    void routeClicked (int oscillator, int column);
    void noteChosen (juce::ComboBox& menu, vornith::preview::Control control);
    void oneGesture (vornith::preview::Control control, float value);
    void paintCanvas (juce::Graphics&);
    void buildCanvasTexts();

    Canvas canvas;
    vornith::preview::UiModel& model;
    CompactControlLook look;
    std::array<RouteButton, 15> routeButtons;
    std::array<KeyRange, 3> keyRanges;
    std::array<juce::ComboBox, 6> noteMenus;
    juce::TextButton allNotes { "ALL NOTES" };
    juce::TextButton split { "ONE NOTE SPLIT" };
    std::vector<CanvasText> canvasTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingPage)
};
} // namespace vornith::ui
