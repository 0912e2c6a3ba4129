/*
 * Derives the type filter's and sidebar's names from the manager's presets on each call. Both
 * lists come from one scan that drops hidden presets unless asked for, skips empty texts and sorts
 * ignoring case.
 */
#include "UI/Presets/PresetBrowserFilters.h"

#include "UI/Presets/PresetBrowserRows.h"

namespace vornith::ui
{
namespace
{
template <typename TextOfEntry>
juce::StringArray distinctListedTexts (const state::PresetManager& manager, bool showHidden, TextOfEntry textOf)
{
    juce::StringArray texts;

    for (int row = 0; row < manager.getNumPresets(); ++row)
    {
        const auto entry = manager.getPreset (row);

        if (entry.hidden && ! showHidden)
            continue;

        // Duplicates are matched by exact case here, so "Pad" and "pad" would both stay.
        if (const auto text = textOf (entry); text.isNotEmpty())
            texts.addIfNotAlreadyThere (text);
    }

    texts.sort (true);
    return texts;
}
} // namespace

juce::StringArray presetTypeFilterNames (const state::PresetManager& manager, bool showHidden)
{
    return distinctListedTexts (manager, showHidden, [] (const auto& entry) { return presetTypeText (entry); });
}

juce::StringArray presetBankButtonNames (const state::PresetManager& manager, bool showHidden)
{
    static const juce::StringArray collections { "Factory", "QUARMELO Factory", "User Presets" };

    const auto listed = distinctListedTexts (manager, showHidden, [] (const auto& entry) {
        // An empty text makes the scan skip the built-in collections.
        return collections.contains (entry.bank, true) ? juce::String() : entry.bank;
    });

    juce::StringArray banks { "Classic Analog", "Experimental", "Contemporary" };

    for (const auto& bank : listed)
        if (! banks.contains (bank, true))
            banks.add (bank);

    return banks;
}
} // namespace vornith::ui
