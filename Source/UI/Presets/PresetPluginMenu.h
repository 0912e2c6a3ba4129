#pragma once

#include "UI/Controls/MenuEntries.h"

namespace vornith::ui
{
class PresetBar;

/** The preset bar's plug-in menu: pages, the user preset folder, a rescan,
    the pitch wheel range and Light CPU mode. */
namespace pluginmenu
{
inline constexpr int userFolderId = 1;
inline constexpr int rescanId = 2;
inline constexpr int effectsId = 6;
inline constexpr int mainPanelId = 7;
inline constexpr int lightCpuId = 8;
inline constexpr int firstUpId = 200;
inline constexpr int firstDownId = 250;
inline constexpr int largestRange = 24;

/** "1 semitone", "0 semitones", "12 semitones". */
juce::String rangeText (int semitones);
} // namespace pluginmenu

/** The menu's items as the bar's callbacks allow them: page items only when
    their callback is set, the range submenu enabled only with a setter and
    ticked by the getter, Light CPU enabled only with its switch. */
MenuEntries pluginMenuEntries (const PresetBar& bar);
} // namespace vornith::ui
