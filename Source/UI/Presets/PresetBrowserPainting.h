#pragma once

#include "State/Presets/PresetManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace vornith::ui
{
/** How the preset browser's panel, list rows and own buttons are painted.

    Everything here paints from plain values (what the panel shows at this
    moment), so the browser only gathers those values and the drawing can be
    checked on an image without a browser, a catalogue or a window. All
    coordinates are the panel's 1056 x 510 design units; the panel's
    transform scales them to the window. The accent colour is the active
    skin's menu accent, read at every paint, so a newly mounted skin shows
    on the next repaint. Message thread only. */

/** What the results list holds: presets, or one row per type or per bank. */
enum class PresetBrowserListKind
{
    presets,
    typeGroups,
    bankGroups,
};

/** The texts of the detail area for the selected preset. */
struct PresetBrowserDetailSnapshot
{
    juce::String name;
    juce::String author;
    juce::String type; // the type, or the category when the preset has no type
    juce::String bank;
    juce::String description;
};

/** Everything the panel's own paint shows. */
struct PresetBrowserSnapshot
{
    PresetBrowserListKind list = PresetBrowserListKind::presets;
    int rowCount = 0;
    /** Set in a preset list with a valid selected row; a group list shows
        no detail area even when it is set. */
    std::optional<PresetBrowserDetailSnapshot> detail;
    /** A message for the status line; empty shows the hint. */
    juce::String statusText;
    bool scanning = false;
};

/** One row of the results list. */
struct PresetBrowserRowSnapshot
{
    juce::String name;
    juce::String author;
    juce::String bank;
    juce::String type; // the type, or the category when the preset has no type
    bool hidden = false;
    bool signature = false;
    bool favourite = false;
};

/** How the favourite button of the detail area looks at this moment. */
struct PresetBrowserStarButtonSnapshot
{
    bool enabled = true;
    bool favourite = false;
    bool highlighted = false; // hovered or pressed
};

/** The panel's size in design units. */
inline constexpr float presetBrowserPanelWidth = 1056.0f;
inline constexpr float presetBrowserPanelHeight = 510.0f;

/** Left edge, in list coordinates, of the star square in a preset row: the
    FAVORITE header's centre minus half the square. */
inline constexpr float presetBrowserRowStarLeft = 530.0f;

/** The colours of the browser; the accent follows the active skin. */
namespace presetBrowserColours
{
juce::Colour text();
juce::Colour muted();
juce::Colour panel();
juce::Colour raised();
juce::Colour rule();
juce::Colour accent();
} // namespace presetBrowserColours

/** The snapshots of a catalogue entry. */
PresetBrowserRowSnapshot presetBrowserRowSnapshot (const state::PresetManager::Entry& entry,
                                                   const juce::PropertiesFile& favourites);
PresetBrowserDetailSnapshot presetBrowserDetailSnapshot (const state::PresetManager::Entry& entry);

/** The status line: the message when there is one, else the hint with the
    number of rows and the keys that work in this list. */
juce::String presetBrowserStatusLine (const PresetBrowserSnapshot& snapshot);

/** Lays `text` into the rectangle in the context's current font, centred
    left when `left` is set and centred otherwise, and fills it in the
    current colour. */
void paintPresetBrowserLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, bool left);

/** A five-pointed star centred on the rectangle, filled or outlined, in the
    current colour. */
void paintPresetBrowserStar (juce::Graphics& g, juce::Rectangle<float> area, bool filled);

/** The dimmed editor behind the panel. */
void paintPresetBrowserBackdrop (juce::Graphics& g, juce::Rectangle<float> area);

/** The panel: shadow, body, outline, title, rules, the detail area, the
    empty-list text and the status line. */
void paintPresetBrowserPanel (juce::Graphics& g, const PresetBrowserSnapshot& snapshot);

/** The two headings of the sidebar, in the sidebar's coordinates. */
void paintPresetBrowserSidebarHeadings (juce::Graphics& g);

/** One row of the results list, `width` x `height`. */
void paintPresetBrowserRow (juce::Graphics& g, const PresetBrowserRowSnapshot& row, PresetBrowserListKind list,
                            int width, int height, bool selected, float starLeft = presetBrowserRowStarLeft);

/** The favourite button of the detail area, filling `bounds`. */
void paintPresetBrowserStarButton (juce::Graphics& g, juce::Rectangle<float> bounds,
                                   const PresetBrowserStarButtonSnapshot& state);

/** The edit button: the button's look-and-feel background, then a pencil. */
void paintPresetBrowserPencilButton (juce::Graphics& g, juce::Button& button, bool highlighted, bool down);

/** The pencil alone, in the text colour or muted when disabled. */
void paintPresetBrowserPencil (juce::Graphics& g, bool enabled);

/** The close button's X around `centre`. */
void paintPresetBrowserCloseCross (juce::Graphics& g, juce::Point<float> centre);

/** The shuffle button's crossing arrows, in accent or muted when disabled. */
void paintPresetBrowserShuffleArrows (juce::Graphics& g, bool enabled);
} // namespace vornith::ui
