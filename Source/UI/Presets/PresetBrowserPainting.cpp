/*
 * Paints the browser's panel and list rows from snapshots of plain values. Catalogue entries are
 * first copied into row and detail snapshots; the paint functions then read those, not the
 * catalogue. The panel goes down from back to front: shadow, body, outline and accent wash, then
 * title, rules, detail, empty-list text and status line. Many helpers draw in whatever font and
 * colour the graphics context holds, so the caller must set both first, and a helper that changes
 * them affects what is drawn next.
 */
#include "UI/Presets/PresetBrowserPainting.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Presets/PresetBrowserRows.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <cmath>

namespace vornith::ui
{
namespace presetBrowserColours
{
// The neutral colours come from the dark palette, not from the skin; only the accent further down
// follows the skin.
juce::Colour text() { return dark::ink; }
juce::Colour muted() { return dark::coolGrey; }
juce::Colour panel() { return dark::ground; }
juce::Colour raised() { return dark::raised; }
juce::Colour rule() { return dark::edge; }

// Read at every paint rather than kept, so a skin mounted while the browser
// is open recolours it on the next repaint.
juce::Colour accent() { return skin::ActiveSkinPalette::storage().palette.menuAccent; }
} // namespace presetBrowserColours

namespace
{
namespace colours = presetBrowserColours;

juce::Font captionFont (float capHeight) { return artworkFont (capHeight, printedFace); }

// Always left-aligned, and it leaves its font and colour set in the context, so code after it must
// set its own.
void paintLabel (juce::Graphics& g, const juce::Font& font, juce::Colour colour, const juce::String& text,
                 juce::Rectangle<float> area)
{
    g.setFont (font);
    g.setColour (colour);
    paintPresetBrowserLabel (g, text, area, true);
}

/** The whole-unit rectangle inside `area`, rounded inwards. */
juce::Rectangle<int> integerInside (juce::Rectangle<float> area)
{
    // Left and top round up, right and bottom round down: 0.3 to 9.7 becomes 1 to 9. Rounding
    // outwards would cut away pixels that the panel covers only in part.
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                     (int) std::floor (area.getRight()),
                                                     (int) std::floor (area.getBottom()));
}

/** Takes out of the clip what an opaque rounded rectangle will surely paint
    over: its inside clear of the corners, a unit in from its edges, so that
    every pixel left out is one it covers in full. */
void excludeInsideOfRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    // Two overlapping strips form a cross that misses the four corners. For a 1056 x 510 panel at
    // the origin with a corner of 10.388 they span x 12 to 1044 by y 1 to 509, and x 1 to 1055 by
    // y 12 to 498. A strip that is empty after rounding is skipped.
    for (const auto inside : { bounds.reduced (cornerSize + 1.0f, 1.0f), bounds.reduced (1.0f, cornerSize + 1.0f) })
        if (const auto whole = integerInside (inside); ! whole.isEmpty())
            g.excludeClipRegion (whole);
}

void paintPanelFrame (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    constexpr float panelCorner = 10.388f;
    // The panel's rectangle grown by 2.968 on each side and moved down by 4.452. It starts 1.484
    // below the panel's top and ends 7.42 below its bottom, so it shows at the sides and mostly
    // underneath.
    const auto shadow = juce::Rectangle<float> (bounds.getX() - 2.968f, bounds.getY() + 4.452f - 2.968f,
                                                std::max (0.0f, bounds.getWidth() + 5.936f),
                                                std::max (0.0f, bounds.getHeight() + 5.936f));
    {
        // The panel is opaque, so the shadow is only blended where it shows.
        const juce::Graphics::ScopedSaveState aroundThePanel (g);
        // Must come before the shadow's fill, and inside the saved state: the clip is restored at
        // the end of this block, otherwise the body painted next would be missing its middle.
        excludeInsideOfRoundedRectangle (g, bounds, panelCorner);
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillRoundedRectangle (shadow, 11.872f);
    }

    g.setColour (colours::panel());
    g.fillRoundedRectangle (bounds, panelCorner);

    g.setColour (colours::rule());
    // Inset by half the line's thickness, since a stroke is centred on its path; the outer edge
    // then meets the panel's edge.
    g.drawRoundedRectangle (bounds.reduced (0.742f), panelCorner, 1.484f);

    // A faint wash of the accent from the top left corner.
    g.setGradientFill (juce::ColourGradient (colours::accent().withAlpha (0.045f), 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, bounds.getWidth(), bounds.getHeight(),
                                             false));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 5.0f);
}

void paintTitleAndRules (juce::Graphics& g)
{
    paintLabel (g, captionFont (13.6f), colours::text(), "PRESET BROWSER", { 24.0f, 16.0f, 700.0f, 28.0f });

    g.setColour (colours::rule());
    // The upright rules part the sidebar, the list and the detail area; the level one runs under
    // the column headers.
    g.drawLine (186.0f, 56.0f, 186.0f, 468.0f);
    g.drawLine (786.0f, 108.0f, 786.0f, 452.0f);
    g.drawLine (204.0f, 138.0f, 770.0f, 138.0f);
}

void paintDetail (juce::Graphics& g, const PresetBrowserDetailSnapshot& detail)
{
    const auto value = menuFont (9.0f, false);
    const auto caption = captionFont (8.84f);

    paintLabel (g, menuFont (11.56f, true), colours::text(), detail.name, { 804.0f, 108.0f, 182.0f, 34.0f });
    paintLabel (g, caption, colours::muted(), "AUTHOR", { 804.0f, 200.0f, 220.0f, 18.0f });
    paintLabel (g, value, colours::text(), detail.author.isEmpty() ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"))
                                                                   : detail.author,
                { 804.0f, 220.0f, 220.0f, 24.0f });
    paintLabel (g, caption, colours::muted(), "TYPE", { 804.0f, 252.0f, 104.0f, 18.0f });
    paintLabel (g, value, colours::text(), detail.type, { 804.0f, 272.0f, 104.0f, 24.0f });
    paintLabel (g, caption, colours::muted(), "BANK", { 920.0f, 252.0f, 104.0f, 18.0f });
    paintLabel (g, value, colours::text(), detail.bank, { 920.0f, 272.0f, 104.0f, 24.0f });
    paintLabel (g, caption, colours::muted(), "DESCRIPTION", { 804.0f, 310.0f, 220.0f, 18.0f });

    // The one text that wraps: glyphs rather than an outline, five lines at
    // most and never squeezed.
    g.setColour (colours::text());
    g.setFont (value);
    g.drawFittedText (detail.description.isEmpty() ? juce::String ("Add a description with the pencil.")
                                                   : detail.description,
                      { 804, 334, 220, 76 }, juce::Justification::topLeft, 5, 1.0f);
}

juce::String emptyListText (PresetBrowserListKind list)
{
    // The preset case leaves the switch for the return below, so a value returns on every path.
    switch (list)
    {
        case PresetBrowserListKind::typeGroups: return "No matching types";
        case PresetBrowserListKind::bankGroups: return "No matching folders";
        case PresetBrowserListKind::presets:    break;
    }
    return "No matching presets";
}

void paintStatusLine (juce::Graphics& g, const PresetBrowserSnapshot& snapshot)
{
    // One font serves both to shorten the text and to draw it. If the two differed, text measured
    // for 566 units could come out wider than its area.
    const auto font = menuFont (8.0f, false);
    g.setFont (font);
    g.setColour (colours::accent());
    paintPresetBrowserLabel (g, ellipsizedArtworkText (presetBrowserStatusLine (snapshot), font, 566.0f),
                             { 204.0f, 474.0f, 566.0f, 22.0f }, false);
}

// Uses the colour and font set by paintPresetBrowserRow for both the folder and the caption, so a
// selected group turns accent as a whole.
void paintGroupRow (juce::Graphics& g, const juce::String& caption, int width, int height)
{
    juce::Path folder;
    folder.startNewSubPath (12.0f, 9.0f);
    folder.lineTo (20.0f, 9.0f);
    folder.lineTo (23.0f, 12.0f);
    folder.lineTo (32.0f, 12.0f);
    folder.lineTo (32.0f, 23.0f);
    folder.lineTo (12.0f, 23.0f);
    folder.closeSubPath();
    g.strokePath (folder, juce::PathStrokeType (1.0f));

    // The 54 units are the 42 left of the caption, where the folder sits, and 12 kept free on the
    // right: a row 540 wide leaves 486.
    const auto captionWidth = (float) (width - 54);
    paintPresetBrowserLabel (g, ellipsizedArtworkText (caption, g.getCurrentFont(), captionWidth),
                             { 42.0f, 0.0f, captionWidth, (float) height }, true);
}

void paintPresetRow (juce::Graphics& g, const PresetBrowserRowSnapshot& row, int width, int height, bool selected,
                     float starLeft)
{
    const auto h = (float) height;

    // The mark of a signature preset; its name then stays in the text
    // colour even when the row is selected.
    if (row.signature)
    {
        g.setColour (colours::accent().withAlpha (0.25f));
        g.drawRoundedRectangle ({ 1.0f, 1.0f, (float) width - 2.0f, h - 2.0f }, 3.0f, 1.0f);
        g.setColour (colours::text());
    }

    // The name takes the colour already in the context: accent for a selected row, text colour for
    // others and for signature presets. Only the name turns to the selected font; the other
    // columns reset it.
    g.setFont (menuFont (9.0f, selected));
    paintPresetBrowserLabel (g, row.hidden ? "[hidden] " + row.name : row.name, { 10.0f, 0.0f, 170.0f, h }, true);

    g.setFont (menuFont (9.0f, false));
    g.setColour (colours::muted());
    // These columns start at fixed positions and do not follow the row's width; the type ends at
    // 500, which leaves a gap before the star's default place at 530.
    paintPresetBrowserLabel (g, row.author, { 200.0f, 0.0f, 100.0f, h }, true);
    paintPresetBrowserLabel (g, row.bank, { 320.0f, 0.0f, 90.0f, h }, true);
    paintPresetBrowserLabel (g, row.type, { 430.0f, 0.0f, 70.0f, h }, true);

    g.setColour (row.favourite ? colours::accent() : colours::text());
    // Centred vertically: in a row 34 high the 16-unit square starts at 9.
    paintPresetBrowserStar (g, { starLeft, (h - 16.0f) * 0.5f, 16.0f, 16.0f }, row.favourite);
}
} // namespace

PresetBrowserRowSnapshot presetBrowserRowSnapshot (const state::PresetManager::Entry& entry,
                                                   const juce::PropertiesFile& favourites)
{
    PresetBrowserRowSnapshot row;
    row.name = entry.name;
    row.author = entry.author;
    row.bank = entry.bank;
    row.type = presetTypeText (entry);
    row.hidden = entry.hidden;
    row.signature = isSignaturePreset (entry);
    // This asks the favourites file for one identity, so the star is as current as the snapshot; a
    // star changed later needs a new snapshot.
    row.favourite = isFavouritePreset (favourites, entry.identity);
    return row;
}

PresetBrowserDetailSnapshot presetBrowserDetailSnapshot (const state::PresetManager::Entry& entry)
{
    return { entry.name, entry.author, presetTypeText (entry), entry.bank, entry.description };
}

juce::String presetBrowserStatusLine (const PresetBrowserSnapshot& snapshot)
{
    // A message replaces the whole hint, including the scanning note and the row count.
    if (snapshot.statusText.isNotEmpty())
        return snapshot.statusText;

    // While scanning with 12 presets the line reads "Scanning...  |  12 presets  |  Up/Down to
    // browse  |  Enter to load".
    juce::String hint (snapshot.scanning ? "Scanning...  |  " : "");
    hint << snapshot.rowCount;

    switch (snapshot.list)
    {
        case PresetBrowserListKind::typeGroups: return hint + " types  |  Enter to open";
        case PresetBrowserListKind::bankGroups: return hint + " banks  |  Enter to open";
        case PresetBrowserListKind::presets:    break;
    }
    return hint + " presets  |  Up/Down to browse  |  Enter to load";
}

void paintPresetBrowserLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, bool left)
{
    g.fillPath (menuTextPath (text, g.getCurrentFont(), area,
                              left ? juce::Justification::centredLeft : juce::Justification::centred));
}

void paintPresetBrowserStar (juce::Graphics& g, juce::Rectangle<float> area, bool filled)
{
    const auto centre = area.getCentre();
    juce::Path star;
    // Both radii follow the width alone, so a rectangle that is not square does not stretch the
    // star. A 16-unit square gives an outer radius of 7.52 and an inner one of 3.68.
    star.addStar (centre, 5, area.getWidth() * 0.23f, area.getWidth() * 0.47f, 0.0f);

    // A five-pointed star is not symmetric about its centre vertically; its
    // ink is centred instead, so it sits in the middle of its square.
    const auto ink = star.getBounds().getCentre();
    // At that size the ink reaches 7.52 above the centre but only about 6.08 below it, so the star
    // moves down by about 0.72.
    star.applyTransform (juce::AffineTransform::translation (centre.x - ink.x, centre.y - ink.y));

    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.3f));
}

void paintPresetBrowserBackdrop (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (area);
}

void paintPresetBrowserPanel (juce::Graphics& g, const PresetBrowserSnapshot& snapshot)
{
    // The frame has to come first, because its opaque body covers anything painted there before.
    // It is placed at the origin in design units, so the caller's transform must already be set.
    paintPanelFrame (g, { presetBrowserPanelWidth, presetBrowserPanelHeight });
    paintTitleAndRules (g);

    // A group list has no preset to describe, whatever the snapshot carries.
    if (snapshot.detail.has_value() && snapshot.list == PresetBrowserListKind::presets)
        paintDetail (g, *snapshot.detail);

    // The text sits where the first rows would be, and the status line is still painted below it.
    if (snapshot.rowCount <= 0)
        paintLabel (g, menuFont (9.0f, false), colours::muted(), emptyListText (snapshot.list),
                    { 216.0f, 164.0f, 540.0f, 32.0f });

    paintStatusLine (g, snapshot);
}

void paintPresetBrowserSidebarHeadings (juce::Graphics& g)
{
    // Set once for both headings, as the label function reads the context's colour and font.
    g.setColour (colours::text());
    g.setFont (captionFont (10.0f));
    paintPresetBrowserLabel (g, "BROWSE", { 0.0f, 0.0f, 146.0f, 22.0f }, false);
    paintPresetBrowserLabel (g, "SOUND BANKS", { 0.0f, 176.0f, 146.0f, 22.0f }, false);
}

void paintPresetBrowserRow (juce::Graphics& g, const PresetBrowserRowSnapshot& row, PresetBrowserListKind list,
                            int width, int height, bool selected, float starLeft)
{
    // The wash lies under everything else in the row; painted later it would tint the text and the
    // star.
    if (selected)
    {
        g.setColour (colours::accent().withAlpha (0.16f));
        g.fillRect (0, 0, width, height);
    }

    // Group rows rely on this colour and font entirely; preset rows start from the colour and
    // choose their own fonts.
    g.setColour (selected ? colours::accent() : colours::text());
    g.setFont (menuFont (9.0f, selected));

    switch (list)
    {
        case PresetBrowserListKind::bankGroups: paintGroupRow (g, row.bank, width, height); return;
        case PresetBrowserListKind::typeGroups: paintGroupRow (g, row.type, width, height); return;
        case PresetBrowserListKind::presets:    paintPresetRow (g, row, width, height, selected, starLeft); return;
    }
}
} // namespace vornith::ui
