#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Pages/Matrix/MatrixTables.h"

#include <array>
#include <functional>
#include <memory>

namespace vornith::ui044
{
class EditorAction;
class MacroSourceCaption;
class ParameterValue;
} // namespace vornith::ui044

namespace vornith::ui
{
class ModMatrixPage;
class ParameterRotary;

/** The matrix page's left column: the modulation sources as chips under
    MOD SOURCES, PERFORMANCE and MACROS. A click selects a chip's source, a
    drag carries it to a knob or a matrix row. It also holds the four macro
    knobs with their name plates, the KEYTRACK CENTER field and the way to
    the utility envelope's editor. */
class ModSourcePalette : public juce::Component
{
public:
    class MacroLook;

    /** A press must move further than this before it becomes a drag. */
    static constexpr float dragThreshold = 3.0f;

    ModSourcePalette (ModMatrixPage& page, ControlEnvironment& environment);
    ~ModSourcePalette() override;

    void refreshFromModel();

    /** A design rectangle in this palette's coordinates at its height. */
    juce::Rectangle<int> toPaletteLocal (juce::Rectangle<int> design) const noexcept;

    /** A section title: mapped, moved in by 8 on both sides, engraved. */
    void drawText (juce::Graphics&, wireframe::QuarmeloLookAndFeel& look, juce::Rectangle<int> design,
                   const juce::String& text, modmatrix::TypeStyle style, juce::Justification) const;

    /** The chip under a palette point, -1 for none. */
    int chipAt (juce::Point<int> point) const noexcept;

    MacroLook& getMacroLook() noexcept { return *macroLook; }
    ParameterRotary& getMacroKnob (int index) noexcept { return *knobs[(std::size_t) index]; }
    ui044::MacroSourceCaption& getMacroCaption (int index) noexcept { return *captions[(std::size_t) index]; }
    ui044::ParameterValue& getKeytrackCenter() noexcept { return *keytrackCenter; }
    ui044::EditorAction& getUtilityAction() noexcept { return *utilityAction; }
    bool isDragStarted() const noexcept { return dragStarted; }

    /** Repaints the four knobs (their pictures arrived or went). */
    void repaintMacroKnobs();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    double scale() const noexcept;
    void placeChildren();
    void selectSource (int source);
    void paintChip (juce::Graphics&, wireframe::QuarmeloLookAndFeel& look, int chip) const;

    std::unique_ptr<MacroLook> macroLook;
    ModMatrixPage& page;
    ControlEnvironment& environment;
    std::array<std::unique_ptr<ParameterRotary>, 4> knobs;
    std::array<std::unique_ptr<ui044::MacroSourceCaption>, 4> captions;
    std::unique_ptr<ui044::ParameterValue> keytrackCenter;
    std::unique_ptr<ui044::EditorAction> utilityAction;
    int pressedChip = -1;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModSourcePalette)
};

/** Draws the macro knobs: as the picture of their position once artwork
    has arrived, as the page's vector knob without it, and not at all while
    a load for the page is still running. */
class ModSourcePalette::MacroLook : public juce::LookAndFeel_V4
{
public:
    /** The picture of macro `index` (0..3) at knob position `position`;
        null when there is none. */
    using FramePicker = std::function<const juce::Image* (int index, float position)>;

    explicit MacroLook (juce::LookAndFeel& fallback);

    /** Hands over loaded artwork (an empty picker: none). */
    void setArtwork (FramePicker picker);
    bool hasArtwork() const noexcept { return static_cast<bool> (frames); }

    void setPending (bool pending) noexcept { loading = pending; }
    bool isPending() const noexcept { return loading; }

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;

private:
    juce::LookAndFeel& fallback;
    FramePicker frames;
    bool loading = false;
};
} // namespace vornith::ui
