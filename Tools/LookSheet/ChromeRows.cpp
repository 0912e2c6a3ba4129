// Menus, dialog buttons and the editor's chrome on the sheet: the instrument
// look's dark menus, the flat menu look, page buttons, icons, the light-CPU
// toggle and the compact controls of the routing page. Real components are
// painted where the look draws only part of them (buttons, combo boxes).

#include "Sheet.h"

#include "UI/Look/CompactControlLook.h"
#include "UI/Look/MenuLookAndFeel.h"
#include "UI/Look/ProductionChromeLook.h"
#include "UI/Look/ProductionIcons.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace quarmelo::looksheet
{
namespace
{
// One row of the sample menu. The entries below are filled in by position, so the order of the
// fields matters; a plain item needs its text only, since the defaults make it active and nothing
// else.
struct MenuItem
{
    const char* text;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    const char* shortcut = "";
};

// Covers the states an item can have, including two mixed ones: "Check for Update" is inactive yet
// highlighted, and "Unavailable" is inactive yet ticked.
const MenuItem sampleItems[] {
    { "Waveform" },
    { "Lissajous", false, true, true },
    { "Ribbon", false, true, false, true },
    { "", true },
    { "Interface size", false, true, false, false, true },
    { "Undo", false, true, false, false, false, "Ctrl+Z" },
    { "Check for Update", false, false, true },
    { "Unavailable", false, false, false, true },
};

/** A popup menu as a look draws it: background, header, items, with the
    scroll arrows to its right. */
void drawMenu (juce::Graphics& g, juce::LookAndFeel& look, juce::Rectangle<float> area, int itemWidth, int itemHeight)
{
    const int border = look.getPopupMenuBorderSize();
    // The 24 is the section header. Eight items of 32 give 256 + 24 = 280 plus both borders; the
    // separator counts as a full item here, although it is drawn 10 high.
    const int height = border * 2 + 24 + itemHeight * (int) std::size (sampleItems);
    const auto origin = area.getTopLeft().toInt();

    juce::Graphics::ScopedSaveState state (g);
    // From here on, coordinates start at the menu's own corner, as they would in a real popup
    // window. The saved state puts the sheet's origin back on return.
    g.setOrigin (origin);
    {
        // A menu window clips its background to itself.
        juce::Graphics::ScopedSaveState windowState (g);
        g.reduceClipRegion (0, 0, itemWidth + 2 * border, height);
        look.drawPopupMenuBackground (g, itemWidth + 2 * border, height);
    }
    look.drawPopupMenuSectionHeader (g, { border, border, itemWidth, 24 }, "QUARMELO v1.2.0");

    // Items start below the top border and the header, and y then grows by the height of each row
    // drawn.
    int y = border + 24;
    for (const auto& item : sampleItems)
    {
        const int h = item.separator ? 10 : itemHeight;
        // The two null pointers mean no icon and no text colour of the item's own.
        look.drawPopupMenuItem (g, { border, y, itemWidth, h }, item.separator, item.active, item.highlighted, item.ticked,
                                item.subMenu, item.text, item.shortcut, nullptr, nullptr);
        y += h;
    }

    // The arrows fill their whole component, so each gets a clip of its own.
    for (const bool up : { true, false })
    {
        juce::Graphics::ScopedSaveState arrowState (g);
        // setOrigin adds to the current origin, so without a saved state for each arrow the second
        // offset would pile on top of the first. The arrows stand 12 to the right of the menu, the
        // down arrow 26 lower: 20 of height and a gap of 6.
        g.setOrigin ({ itemWidth + 2 * border + 12, up ? 0 : 26 });
        g.reduceClipRegion (0, 0, 60, 20);
        look.drawPopupMenuUpDownArrow (g, 60, 20, up);
    }
}

/** Paints a real component, with the look, at its place on the sheet. */
void paintComponent (juce::Graphics& g, juce::Component& component, juce::LookAndFeel& look, juce::Rectangle<float> cell)
{
    component.setLookAndFeel (&look);
    // The component sits at (0, 0) and the graphics origin is moved instead, because a component
    // paints in its own coordinates. It needs no parent and no window for this.
    component.setBounds (cell.toNearestInt().withZeroOrigin());
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (cell.getTopLeft().toInt());
    component.paintEntireComponent (g, false);
    // Lets go of the look again, so that the component holds no reference to it after this call.
    component.setLookAndFeel (nullptr);
}

// Builds a button for this one painting and puts it in the wanted state directly, so hover can be
// shown without a mouse. The id is there for looks that draw a button according to it.
void paintButton (juce::Graphics& g, juce::LookAndFeel& look, juce::Rectangle<float> cell, const juce::String& text,
                  bool on, bool enabled, juce::Button::ButtonState state = juce::Button::buttonNormal,
                  const juce::String& id = {})
{
    juce::TextButton button (text);
    button.setComponentID (id);
    button.setToggleState (on, juce::dontSendNotification);
    // Enabling or disabling makes a JUCE button work out its state anew, so the forced state has
    // to be set after it.
    button.setEnabled (enabled);
    button.setState (state);
    paintComponent (g, button, look, cell);
}

// Cuts the next cell off the left of `area`, which shrinks for the caller, so the order of calls
// is the order from left to right. The margins come out of the width: 80 in a row 34 high leaves a
// cell of 72 x 30.
juce::Rectangle<float> nextCell (juce::Rectangle<float>& area, float width)
{
    return area.removeFromLeft (width).reduced (4.0f, 2.0f);
}

void fillDark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour = juce::Colour (0xFF121211u))
{
    g.setColour (colour);
    g.fillRect (area);
}

void addMenuRows (Sheet& sheet)
{
    sheet.add ({ "menus: instrument look, flat menu look", 330.0f, [] (juce::Graphics& g, auto area) {
                    // The looks are made inside the painter and live for one painting. They are
                    // declared before the components that use them, so they outlive them.
                    vornith::wireframe::QuarmeloLookAndFeel wireframe;
                    vornith::ui::MenuLookAndFeel flat;
                    // The menu takes 220 plus two borders, then 12 of gap and 60 of arrows: 292
                    // plus the borders out of these 340.
                    drawMenu (g, wireframe, area.removeFromLeft (340.0f), 220, 32);
                    drawMenu (g, flat, area.translated (0.0f, 0.0f), 200, 31);
                } });

    sheet.add ({ "buttons: wireframe, flat (dialogs)", 34.0f, [] (juce::Graphics& g, auto area) {
                    vornith::wireframe::QuarmeloLookAndFeel wireframe;
                    paintButton (g, wireframe, nextCell (area, 80.0f), "INIT", false, true);
                    paintButton (g, wireframe, nextCell (area, 80.0f), "HOVER", false, true, juce::Button::buttonOver);
                    paintButton (g, wireframe, nextCell (area, 80.0f), "OFF", false, false);

                    const auto dark = area.withTrimmedLeft (8.0f);
                    fillDark (g, dark);
                    // The remaining cells are cut from the dark strip, so they start after the gap
                    // of 8.
                    area = dark;
                    vornith::ui::MenuLookAndFeel flat;
                    // The buttons have no colours of their own and find these through the look.
                    // "Remove" is toggled on, so it picks the two "on" colours, and the others
                    // pick the "off" ones.
                    flat.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF282726u));
                    flat.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF3C3B3Au));
                    flat.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFDCE0DEu));
                    flat.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
                    paintButton (g, flat, nextCell (area, 90.0f), "Cancel", false, true);
                    paintButton (g, flat, nextCell (area, 90.0f), "Remove", true, true);
                    paintButton (g, flat, nextCell (area, 90.0f), "Disabled", false, false);
                } });
}

void addChromeRows (Sheet& sheet)
{
    sheet.add ({ "chrome: page buttons", 40.0f, [] (juce::Graphics& g, auto area) {
                    fillDark (g, area, juce::Colours::black);
                    vornith::ui::ProductionChromeLook chrome;
                    chrome.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF20201Fu));
                    chrome.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF753D3Du));
                    chrome.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFE8E5DEu));
                    chrome.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
                    const char* pages[] { "SYNTH", "FX", "MOD MATRIX", "ROUTING" };
                    // Only the first page is on. The ids run from "quarmelo.navigation.0" to
                    // "quarmelo.navigation.3".
                    for (int i = 0; i < 4; ++i)
                        paintButton (g, chrome, nextCell (area, 120.0f), pages[i], i == 0, true, juce::Button::buttonNormal,
                                     "quarmelo.navigation." + juce::String (i));
                    // Passes no id, unlike the page buttons. The cell is already 72 wide (80 less
                    // the margins), so only its height is cut, from 36 to 20.
                    paintButton (g, chrome, nextCell (area, 80.0f).withSizeKeepingCentre (72.0f, 20.0f), "PLAIN 20", false, true);
                } });

    sheet.add ({ "chrome: icons normal, hover, down, focus, disabled", 48.0f, [] (juce::Graphics& g, auto area) {
                    fillDark (g, area, juce::Colours::black);
                    using vornith::ui::ProductionIcon;
                    for (const auto icon : { ProductionIcon::undo, ProductionIcon::redo, ProductionIcon::settings })
                    {
                        // The rows follow the title: normal, hover, down, focus, disabled. The
                        // last one clears the first flag but keeps the other three set, so
                        // disabled is drawn against hover, down and focus all at once.
                        const bool states[5][4] { { true, false, false, false }, { true, true, false, false }, { true, true, true, false },
                                                  { true, false, false, true }, { false, true, true, true } };
                        // The icon is wider than its cell (42 less margins is 34) but keeps the
                        // same centre, so icons of 38 stand 42 apart with 4 between them.
                        for (const auto& s : states)
                            vornith::ui::paintProductionIcon (g, nextCell (area, 42.0f).withSizeKeepingCentre (38.0f, 38.0f), icon,
                                                              s[0], s[1], s[2], s[3]);
                        // The same icon once more at 16 x 16, in its normal state.
                        vornith::ui::paintProductionIcon (g, nextCell (area, 22.0f).withSizeKeepingCentre (16.0f, 16.0f), icon, true,
                                                          false, false, false);
                    }
                } });

    sheet.add ({ "chrome: light CPU 60 / 70 / wide, off, on, switching", 30.0f, [] (juce::Graphics& g, auto area) {
                    fillDark (g, area, juce::Colours::black);
                    juce::LookAndFeel_V4 plain;
                    struct State
                    {
                        int width;
                        bool on, switching;
                    };
                    // Switching is shown both with the toggle on (at 60) and with it off (at 70),
                    // since the two flags are independent.
                    for (const auto& [width, on, switching] : { State { 60, false, false }, State { 60, true, false }, State { 60, true, true },
                                                                State { 70, true, false }, State { 70, false, true },
                                                                State { 140, false, false }, State { 140, true, false } })
                    {
                        // A new button each time, so nothing carries over from the state before.
                        vornith::ui::LightCpuButton button;
                        button.setToggleState (on, juce::dontSendNotification);
                        button.switching = switching;
                        // The extra 6 is the gap to the next button: a button of 60 uses 66 of the
                        // row. nextCell is not used, as its margins would narrow the button.
                        const auto cell = area.removeFromLeft ((float) width + 6.0f).withWidth ((float) width).withSizeKeepingCentre ((float) width, 22.0f);
                        paintComponent (g, button, plain, cell);
                    }
                } });
}

void addCompactRows (Sheet& sheet)
{
    sheet.add ({ "compact controls: buttons, note menus", 34.0f, [] (juce::Graphics& g, auto area) {
                    fillDark (g, area, juce::Colour (0xFF1C1C1Bu));
                    vornith::ui::CompactControlLook compact;
                    paintButton (g, compact, nextCell (area, 130.0f), "ALL NOTES", false, true);
                    paintButton (g, compact, nextCell (area, 160.0f), "ONE NOTE SPLIT", true, true);
                    paintButton (g, compact, nextCell (area, 130.0f), "HOVER", false, true, juce::Button::buttonOver);
                    // Adding 8 makes up for nextCell's margins, so each box really gets the width
                    // named here.
                    for (const int width : { 30, 80, 120 })
                    {
                        juce::ComboBox box;
                        // ComboBox keeps id 0 for "nothing selected", so note 0 gets id 1 and
                        // every id is one above its note.
                        for (int note = 0; note < 128; ++note)
                            box.addItem (juce::MidiMessage::getMidiNoteName (note, true, true, 4), note + 1);
                        // Id 61 is note 60, named C4 because the names above count middle C as
                        // octave 4. The items must exist before one can be selected.
                        box.setSelectedId (61, juce::dontSendNotification);
                        paintComponent (g, box, compact, nextCell (area, (float) width + 8.0f).withSizeKeepingCentre ((float) width, 24.0f));
                    }
                } });
}
} // namespace

// The single entry point for these rows; they are added in the order of the calls.
void addChromeAndMenuRows (Sheet& sheet)
{
    addMenuRows (sheet);
    addChromeRows (sheet);
    addCompactRows (sheet);
}
} // namespace quarmelo::looksheet
