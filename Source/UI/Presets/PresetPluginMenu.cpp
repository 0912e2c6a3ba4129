/*
 * Turns the callbacks that are set on a preset bar into the entries of its plug-in menu. It only
 * reads the bar and runs no command; a chosen entry is known by its id alone.
 */
#include "UI/Presets/PresetPluginMenu.h"

#include "UI/Presets/PresetBar.h"

namespace vornith::ui
{
namespace pluginmenu
{
juce::String rangeText (int semitones)
{
    return juce::String (semitones) + (semitones == 1 ? " semitone" : " semitones");
}
} // namespace pluginmenu

namespace
{
MenuEntries rangeItems (const PresetBar& bar, bool up)
{
    using namespace pluginmenu;
    // Without a getter the value is -1, which matches no entry, so nothing is ticked.
    const int shown = bar.getPitchWheelRange != nullptr ? bar.getPitchWheelRange (up) : -1;
    MenuEntries items;

    // The id carries the value: 2 semitones is 202 for up and 252 for down. Up ids end at 224, so
    // largestRange must stay below 50 to keep them clear of the down ids.
    for (int semitones = 0; semitones <= largestRange; ++semitones)
        items.push_back (MenuEntry::item ((up ? firstUpId : firstDownId) + semitones, rangeText (semitones), true,
                                          semitones == shown));
    return items;
}
} // namespace

MenuEntries pluginMenuEntries (const PresetBar& bar)
{
    using namespace pluginmenu;
    MenuEntries entries;

    if (bar.onOpenEffects != nullptr)
    {
        entries.push_back (MenuEntry::item (effectsId, "Effects"));
        entries.push_back (MenuEntry::separator());
    }
    if (bar.onOpenMainPanel != nullptr)
        entries.push_back (MenuEntry::item (mainPanelId, "Main panel"));

    entries.push_back (MenuEntry::item (userFolderId, "Open user preset folder"));
    entries.push_back (MenuEntry::item (rescanId, "Rescan presets"));

    auto range = MenuEntry::subMenu ("Pitch wheel range", { MenuEntry::subMenu ("Up", rangeItems (bar, true)),
                                                            MenuEntry::subMenu ("Down", rangeItems (bar, false)) });
    range.enabled = bar.setPitchWheelRange != nullptr;
    entries.push_back (std::move (range));

    // The getter is tested before it is called; without it the item is unticked.
    entries.push_back (MenuEntry::item (lightCpuId, "Light CPU Mode", bar.onToggleLightCpuMode != nullptr,
                                        bar.isLightCpuMode != nullptr && bar.isLightCpuMode()));
    entries.push_back (MenuEntry::separator());
    return entries;
}
} // namespace vornith::ui
