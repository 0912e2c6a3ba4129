#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui
{
/** What the preset browser shows, kept by the preset bar between two
    openings of the browser. */
struct PresetBrowserState
{
    juce::String searchText;       // as typed; trimmed before use
    juce::String bankFilter;       // empty: no bank chosen
    juce::String typeFilter;       // empty: all types
    juce::String selectedIdentity;
    int view = 0;
    int sortColumn = 0;
    bool sortAscending = true;
    bool showHidden = false;
    juce::Point<int> listPosition;
    juce::Point<int> sidebarPosition;
};

/** The browser's views, as the rows below treat them. */
namespace presetViews
{
constexpr int all = 0;
constexpr int favourites = 1;
constexpr int user = 4;
constexpr int banks = 5;
constexpr int signature = 6;
constexpr int types = 7;
} // namespace presetViews

/** The browser's sort columns. */
namespace presetSortColumns
{
constexpr int name = 0;
constexpr int author = 1;
constexpr int bank = 2;
constexpr int type = 3;
constexpr int favourite = 4;
} // namespace presetSortColumns
} // namespace vornith::ui
