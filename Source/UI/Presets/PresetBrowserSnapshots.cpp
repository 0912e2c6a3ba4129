/*
 * Connects the browser's live state to its painting functions. Panel and rows are first copied
 * into snapshots, so the drawing code never reaches back into the manager or the favourites. List
 * rows are positions in `rows`, whose values are catalogue indices, and both steps are needed to
 * get from a painted row to its preset.
 */
#include "UI/Presets/PresetBrowser.h"

#include "UI/Presets/PresetBrowserLayout.h"

// The browser's painting: what it shows is gathered into plain snapshots
// here and drawn by the painting functions, which know nothing of the
// browser.

namespace vornith::ui
{
namespace
{
/** The star of a preset row sits centred under the FAVORITE header, in the
    list's coordinates. */
float rowStarLeft()
{
    // Subtracting the list's left edge turns panel coordinates into list coordinates, and 8 is
    // half the star's width: a header centred at 500 over a list starting at 100 gives 392.
    const auto& header = presetBrowserLayout::columns[presetSortColumns::favourite];
    return (float) (header.getCentreX() - presetBrowserLayout::results.getX()) - 8.0f;
}
} // namespace

PresetBrowserSnapshot PresetBrowser::panelSnapshot() const
{
    PresetBrowserSnapshot snapshot;
    snapshot.list = listKind();
    snapshot.rowCount = (int) rows.size();
    snapshot.statusText = statusText;
    snapshot.scanning = manager.scanning;

    const auto row = selectedRow();

    // The detail stays at its default in group listings and when the selected row lies outside the
    // list.
    if (snapshot.list == PresetBrowserListKind::presets && juce::isPositiveAndBelow (row, (int) rows.size()))
        snapshot.detail = presetBrowserDetailSnapshot (manager.getPreset (rows[(size_t) row]));

    return snapshot;
}

juce::String PresetBrowser::statusLine() const
{
    return presetBrowserStatusLine (panelSnapshot());
}

void PresetBrowser::paint (juce::Graphics& g)
{
    paintPresetBrowserBackdrop (g, getLocalBounds().toFloat());
}

void PresetBrowser::paintContent (juce::Graphics& g)
{
    paintPresetBrowserPanel (g, panelSnapshot());
}

void PresetBrowser::paintSidebar (juce::Graphics& g)
{
    paintPresetBrowserSidebarHeadings (g);
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the end of the list to fill the visible area, so these are left
    // blank.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto entry = manager.getPreset (rows[(size_t) row]);
    paintPresetBrowserRow (g, presetBrowserRowSnapshot (entry, favourites), listKind(), width, height, selected,
                           rowStarLeft());
}

void PresetBrowser::drawStar (juce::Graphics& g, juce::Rectangle<float> area, bool filled)
{
    paintPresetBrowserStar (g, area, filled);
}

void PresetBrowser::drawBrowserLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                      bool leftJustified)
{
    paintPresetBrowserLabel (g, text, area, leftJustified);
}

void PresetBrowser::StarButton::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    // Hovering and pressing share one highlight.
    paintPresetBrowserStarButton (g, getLocalBounds().toFloat(), { isEnabled(), favourite, hovered || pressed });
}

void PresetBrowser::PencilButton::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    paintPresetBrowserPencilButton (g, *this, hovered, pressed);
}
} // namespace vornith::ui
