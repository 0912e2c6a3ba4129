#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui::presetBrowserLayout
{
/** The browser is drawn in a fixed design panel, scaled as a whole to the
    editor, so every place below is in the panel's own coordinates. */
constexpr int panelWidth = 1056;
constexpr int panelHeight = 510;

/** The panel with its margins: the editor size at which the panel is drawn
    at scale 1. */
constexpr float fittedWidth = 1130.0f;
constexpr float fittedHeight = 600.0f;

/** Scales the panel into a browser of this size: centred across, and at
    42 % of the free height, a little above the middle. */
juce::AffineTransform panelTransform (int browserWidth, int browserHeight);

inline const juce::Rectangle<int> search { 204, 56, 518, 36 };
inline const juce::Rectangle<int> shuffle { 730, 56, 40, 36 };
inline const juce::Rectangle<int> close { 1004, 16, 28, 28 };
inline const juce::Rectangle<int> typeFilter { 786, 56, 246, 36 };
inline const juce::Rectangle<int> oneNote { 786, 16, 198, 28 };
inline const juce::Rectangle<int> banks { 24, 54, 156, 410 };
inline const juce::Rectangle<int> openFolder { 804, 462, 220, 28 };
inline const juce::Rectangle<int> libraryActions { 804, 424, 220, 28 };
inline const juce::Rectangle<int> columns[5] { { 204, 106, 190, 28 },
                                               { 394, 106, 120, 28 },
                                               { 514, 106, 110, 28 },
                                               { 624, 106, 90, 28 },
                                               { 714, 106, 56, 28 } };
inline const juce::Rectangle<int> pencil { 994, 111, 30, 28 };
inline const juce::Rectangle<int> results { 204, 142, 566, 310 };
inline const juce::Rectangle<int> star { 804, 156, 220, 34 };

/** A click further right than this, in a results row, is on the FAVORITE
    column (which starts at 510 in the list). */
constexpr int favouriteColumnX = 509;

constexpr int rowHeight = 32;

//==============================================================================
// The sidebar, in the bank viewport's coordinates.
constexpr int sidebarWidth = 146;
constexpr int sidebarButtonHeight = 30;

/** The height of the sidebar's content with this many bank buttons. */
int sidebarHeight (int bankButtons);

/** The top of the sidebar button of each view, in `sidebarFilterIds` order
    (All Presets, Favorites, Types, Signature Presets, User Presets). */
constexpr int sidebarButtonY[5] { 30, 62, 94, 202, 330 };

/** The top of the k-th bank button: the three fixed banks sit between
    Signature Presets and User Presets, the others below User Presets. */
int bankButtonY (int k);
} // namespace vornith::ui::presetBrowserLayout
