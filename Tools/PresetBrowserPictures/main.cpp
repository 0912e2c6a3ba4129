// Writes the preset browser's painting for review by eye, from sample
// values rather than a catalogue:
//   quarmelo-preset-browser-pictures --out=<folder>
//     -> browser-painting-presets-<W>x<H>.png  (a preset list, a row selected)
//     -> browser-painting-types-<W>x<H>.png    (the types list)
//     -> browser-painting-empty-<W>x<H>.png    (no matching presets)
// at 1210 x 679, 768 x 431 and 2304 x 1293. The browser's children other
// than the buttons (search field, type filter, scroll bars) are left out.

#include "UI/Presets/PresetBrowserLook.h"
#include "UI/Presets/PresetBrowserPainting.h"

#include "../Common/PictureFiles.h"

#include <vector>

namespace
{
using namespace vornith::ui;

constexpr const char* tool = "quarmelo-preset-browser-pictures";

// One picture's content, filled in member order by the table in main. The rows may be empty, in
// which case nothing can be selected.
struct Scenario
{
    const char* name;
    PresetBrowserListKind list;
    std::vector<PresetBrowserRowSnapshot> rows;
    // Index into rows. -1, or anything past the last row, counts as no selection in paintWindow,
    // and paintList then highlights nothing.
    int selected;
    // Appended to PresetBrowserLook::viewPrefix, it gives the component id of the button painted
    // as toggled.
    int view; // the toggled sidebar button's view
};

struct ButtonPlace
{
    juce::String id;
    juce::String caption;
    juce::Rectangle<int> bounds; // panel units; sidebar buttons in sidebar units
    bool sidebar;
};

// Uses remainders of the row index to vary the flags without a table. Row 1, the one main selects,
// comes out favourite and signature, by the long-named author, in "Experimental", of type "Bass".
// Row 4 is both favourite and hidden.
std::vector<PresetBrowserRowSnapshot> sampleRows()
{
    // Eleven names on purpose exceed the list: at 32 units a row they need 352 units, while
    // paintList clips to 310. Row 9 is cut off at the bottom edge and row 10 falls wholly outside.
    const char* names[] { "Glass Pad", "Low Orbit", "Tin Bells", "Rubber Bass", "Night Choir",
                          "An Extraordinarily Long Preset Name For Shortening", "Wire Pluck", "Cold Brass",
                          "Dust Keys", "Slow Tide", "Hollow Lead" };
    std::vector<PresetBrowserRowSnapshot> rows;
    for (int i = 0; i < (int) std::size (names); ++i)
    {
        PresetBrowserRowSnapshot row;
        row.name = names[i];
        row.author = i % 3 == 0 ? "Ana" : "Somebody With A Long Name";
        row.bank = i % 2 == 0 ? "Classic Analog" : "Experimental";
        row.type = i % 4 == 0 ? "Pad" : "Bass";
        row.favourite = i % 3 == 1;
        row.signature = i == 1 || i == 2;
        row.hidden = i == 4;
        rows.push_back (row);
    }
    return rows;
}

// The ids matter as much as the places, since paintButtons compares them with the look's constants
// to choose state. The headings' widths 190, 120, 110, 90 and 56 add up to 566, the row width
// paintList uses, so changing one means changing the other.
std::vector<ButtonPlace> buttons()
{
    std::vector<ButtonPlace> places {
        { "preset.browser.close", "Close", { 1004, 16, 28, 28 }, false },
        { "preset.browser.shuffle", "", { 730, 56, 40, 36 }, false },
        { "preset.browser.one-note", "ONE NOTE: OFF", { 786, 16, 198, 28 }, false },
        { "preset.browser.open-user-folder", "OPEN USER FOLDER", { 804, 462, 220, 28 }, false },
        { "preset.browser.library-actions", "LIBRARY ACTIONS", { 804, 424, 220, 28 }, false },
        { "preset.browser.column.0", "NAME", { 204, 106, 190, 28 }, false },
        { "preset.browser.column.1", "AUTHOR", { 394, 106, 120, 28 }, false },
        { "preset.browser.column.2", "BANK", { 514, 106, 110, 28 }, false },
        { "preset.browser.column.3", "TYPE", { 624, 106, 90, 28 }, false },
        { "preset.browser.favorite-heading", "FAVORITE", { 714, 106, 56, 28 }, false },
        { "preset.browser.filter.0", "All Presets", { 0, 30, 146, 30 }, true },
        { "preset.browser.filter.1", "Favorites", { 0, 62, 146, 30 }, true },
        { "preset.browser.filter.7", "Types", { 0, 94, 146, 30 }, true },
        { "preset.browser.filter.6", "Signature Presets", { 0, 202, 146, 30 }, true },
        { "preset.browser.bank.Classic Analog", "Classic Analog", { 0, 234, 146, 30 }, true },
        { "preset.browser.bank.Experimental", "Experimental", { 0, 266, 146, 30 }, true },
        { "preset.browser.bank.Contemporary", "Contemporary", { 0, 298, 146, 30 }, true },
        { "preset.browser.filter.4", "User Presets", { 0, 330, 146, 30 }, true },
    };
    return places;
}

// Builds a throwaway button for each place and calls the look's drawing methods directly. The
// buttons never join a component tree, so position and state must be supplied here by hand.
void paintButtons (juce::Graphics& g, PresetBrowserLook& look, const Scenario& scenario, bool withColumns)
{
    for (const auto& place : buttons())
    {
        // The favourite heading is matched by its own id besides the column prefix, so that it
        // goes away together with the other headings when the types list is shown.
        const auto isColumn = place.id.startsWith (PresetBrowserLook::columnPrefix)
                              || place.id == PresetBrowserLook::favouriteHeadingId;
        if (isColumn && ! withColumns)
            continue;

        juce::TextButton button (place.caption);
        button.setComponentID (place.id);
        button.setBounds (place.bounds);
        button.setToggleState (place.id == PresetBrowserLook::viewPrefix + juce::String (scenario.view),
                               juce::dontSendNotification);
        // One Note has no engine to switch here; shuffle needs presets to draw from.
        button.setEnabled (place.id == PresetBrowserLook::shuffleId
                               ? scenario.list == PresetBrowserListKind::presets && ! scenario.rows.empty()
                               : place.id != "preset.browser.one-note");

        // Restores the origin after each button; otherwise the offsets would add up from one
        // button to the next. The sidebar button at (0, 62) is drawn at (24, 116) in the panel.
        juce::Graphics::ScopedSaveState saved (g);
        // The sidebar's viewport sits at (24, 54) in the panel.
        g.setOrigin (place.bounds.getPosition() + (place.sidebar ? juce::Point<int> (24, 54) : juce::Point<int>()));
        // The two false arguments mean neither hovered nor pressed, so the pictures show the
        // buttons at rest.
        look.drawButtonBackground (g, button, juce::Colours::transparentBlack, false, false);
        look.drawButtonText (g, button, false, false);
    }
}

void paintList (juce::Graphics& g, const Scenario& scenario)
{
    juce::Graphics::ScopedSaveState saved (g);
    // Keeps rows that run past the list's bottom edge from painting over the panel below it.
    g.reduceClipRegion (204, 142, 566, 310);
    for (int i = 0; i < (int) scenario.rows.size(); ++i)
    {
        juce::Graphics::ScopedSaveState row (g);
        // Each row is painted from its own top left corner: row 1 starts at y = 174. The saved
        // state above undoes this before the next row.
        g.setOrigin (204, 142 + 32 * i);
        paintPresetBrowserRow (g, scenario.rows[(size_t) i], scenario.list, 566, 32, i == scenario.selected);
    }
}

// Paints back to front: backdrop, panel, sidebar headings, buttons, rows, then the star and
// pencil. The backdrop is in window pixels; what follows it is in panel units.
juce::Image paintWindow (const Scenario& scenario, int width, int height)
{
    // A software image keeps the drawing in JUCE's own renderer instead of the platform's native
    // one.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // A mid grey stands in for the editor under the dimmed backdrop.
    g.fillAll (juce::Colour (0xFF5A5F5Cu));
    // Must come before the transform below, because it covers the whole window and not the scaled
    // panel.
    paintPresetBrowserBackdrop (g, image.getBounds().toFloat());

    // The smaller ratio wins so that the panel fits both ways. At 1210 x 679 the ratios are about
    // 1.071 and 1.132, so the scale is 1.071.
    const auto scale = std::min ((float) width / 1130.0f, (float) height / 600.0f);
    g.addTransform (juce::AffineTransform::scale (scale).translated (
        ((float) width - presetBrowserPanelWidth * scale) * 0.5f,
        ((float) height - presetBrowserPanelHeight * scale) * 0.42f));

    const auto presetList = scenario.list == PresetBrowserListKind::presets;
    // Guards both later uses of scenario.selected as an index, including the empty scenario's -1.
    const auto selectedRow = scenario.selected >= 0 && scenario.selected < (int) scenario.rows.size();

    PresetBrowserSnapshot snapshot;
    snapshot.list = scenario.list;
    snapshot.rowCount = (int) scenario.rows.size();
    // Without a selected preset the detail keeps its default value, which is also what the types
    // list gets.
    if (presetList && selectedRow)
    {
        const auto& row = scenario.rows[(size_t) scenario.selected];
        snapshot.detail = PresetBrowserDetailSnapshot { row.name, row.author, row.type, row.bank, {} };
    }
    paintPresetBrowserPanel (g, snapshot);

    {
        juce::Graphics::ScopedSaveState sidebar (g);
        g.setOrigin (24, 54);
        paintPresetBrowserSidebarHeadings (g);
    }

    PresetBrowserLook look;
    paintButtons (g, look, scenario, presetList);
    paintList (g, scenario);

    if (presetList)
    {
        juce::Graphics::ScopedSaveState star (g);
        g.setOrigin (804, 156);
        paintPresetBrowserStarButton (
            g, { 220.0f, 34.0f },
            { selectedRow, selectedRow && scenario.rows[(size_t) scenario.selected].favourite, false });

        juce::TextButton pencil;
        pencil.setLookAndFeel (&look);
        pencil.setBounds (994, 111, 30, 28);
        pencil.setEnabled (selectedRow);
        // setOrigin is relative to the current origin, here the star's (804, 156), so the
        // differences (190, -45) bring the pencil to (994, 111).
        g.setOrigin (994 - 804, 111 - 156);
        paintPresetBrowserPencilButton (g, pencil, false, false);
        // Detaches the look while both objects still exist, as JUCE expects of a look that is
        // about to be destroyed.
        pencil.setLookAndFeel (nullptr);
    }
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    // A nonzero code ends the run with that exit code before JUCE's GUI side is started.
    if (const int code = quarmelo::tools::preparePictureFolder (argc, argv, tool, folder); code != 0)
        return code;

    // Has to outlive every component made below, so it stays in scope until main returns.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Type groups carry a type and leave the other fields at their defaults.
    std::vector<PresetBrowserRowSnapshot> types (2);
    types[0].type = "Bass";
    types[1].type = "Pad";

    const Scenario scenarios[] {
        { "presets", PresetBrowserListKind::presets, sampleRows(), 1, 0 },
        { "types", PresetBrowserListKind::typeGroups, types, 0, 7 },
        { "empty", PresetBrowserListKind::presets, {}, -1, 1 },
    };
    const juce::Point<int> sizes[] { { 1210, 679 }, { 768, 431 }, { 2304, 1293 } };

    bool written = true;
    for (const auto& scenario : scenarios)
        for (const auto size : sizes)
        {
            const auto image = paintWindow (scenario, size.x, size.y);
            // The write stands left of && so that a failed picture does not stop the remaining
            // ones from being written; the failure is still remembered for the exit code.
            written = quarmelo::tools::writePictureFile (
                          image, quarmelo::tools::sizedPictureFile (folder, juce::String ("browser-painting-") + scenario.name, image),
                          tool)
                      && written;
        }
    return written ? 0 : 1;
}
