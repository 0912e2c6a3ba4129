#pragma once

#include "UI/Look/KnobGeometry.h"
#include "UI/Look/TextOutlineCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::wireframe
{
/** The instrument's look: a black-on-white wireframe drawing of knobs,
    panels, switches and captions, with dark popup menus.

    Controls and pages never draw a knob, ring, panel, switch, tab, key,
    caption or read-out themselves; they call the operations below on their
    environment's look, so a derived look can restyle any of them. Every
    operation draws into a rectangle in the calling component's coordinates.
    Outlines are one device pixel wide (see Hairline.h). */
class QuarmeloLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuarmeloLookAndFeel();

    static inline const juce::Colour disabledStroke { 0xFF969696u };
    static inline const juce::Colour disabledFill { 0xFFF7F7F7u };
    static inline const juce::Colour ink { 0xFF181818u };

    // Buttons.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool over, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;

    // Popup menus: dark, rounded, opening inside the artboard so they scale with it.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& text) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    // Knobs and tooltips.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosition,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;

    // The instrument's own drawing operations.
    virtual void drawRotary (juce::Graphics&, juce::Rectangle<float> area, const RotaryState&);
    virtual void drawModulationRing (juce::Graphics&, juce::Rectangle<float> area, const ModRingArc&);
    virtual void drawModulationBadge (juce::Graphics&, juce::Point<float> centre, float radius, int count, float strokeWidth);
    virtual void drawGlassPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, bool enabled);
    virtual void drawSwitch (juce::Graphics&, juce::Rectangle<float> area, bool on, bool enabled);
    virtual void drawBypassButton (juce::Graphics&, juce::Rectangle<float> area, bool on, bool enabled, bool pressed);
    virtual void drawTab (juce::Graphics&, juce::Rectangle<float> area, const juce::StringArray& names, int selectedIndex, bool enabled);
    virtual void drawKeyboardKey (juce::Graphics&, juce::Rectangle<float> area, bool blackKey, bool pressed, bool rightEdge);
    virtual void drawEngravedText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, float size,
                                   float tracking, float alpha, juce::Justification);
    virtual void drawDisplayText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, float size,
                                  float tracking, float alpha, juce::Justification);
    virtual void drawDragHandle (juce::Graphics&, juce::Rectangle<float> area, bool active);
    virtual void drawMeterBar (juce::Graphics&, juce::Rectangle<float> area, float level);
    virtual void drawIcon (juce::Graphics&, const juce::Path& path, juce::Rectangle<float> area, bool active);
    virtual void drawScreenGlyph (juce::Graphics&, const juce::Path& path, juce::Rectangle<float> area, bool active);
    virtual juce::Font presentationFont (float size, float scale) const;

    /** The outline of `text` on a baseline that depends only on the font and
        the rectangle, never on the text, so a changing read-out does not jump
        up and down. The text keeps the font's proportions and is condensed
        horizontally only when wider than the rectangle; it is placed by the
        justification's horizontal flags. */
    static juce::Path fixedCapTextPath (const juce::String& text, const juce::Font& font,
                                        juce::Rectangle<float> area, juce::Justification justification);

    /** A segmented read-out of `text` fitted into the rectangle (see
        ui::DisplayGlyphs::fitted). */
    static juce::Path displayTextPath (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification);

    /** The short form a long caption is printed in on the panel ("RESONANCE"
        is printed "RESO"); other captions unchanged. */
    static juce::String printedCaption (const juce::String& caption);

    /** The preset bar's icons, on a 24 x 24 unit grid, for `drawIcon`: a
        floppy disk (save) and three bars (menu). */
    static juce::Path floppyIconPath();
    static juce::Path hamburgerIconPath();

private:
    // Captions and read-outs are the bulk of a page's paint; their outlines
    // are built once per text, place and scale.
    ui::TextOutlineCache textOutlines;
};
} // namespace vornith::wireframe
