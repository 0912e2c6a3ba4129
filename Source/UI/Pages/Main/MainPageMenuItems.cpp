/*
 * Supplies the page's popup menus as plain data and translates a chosen item id back into the
 * change it asks for. Each menu has a builder that marks the current choice and a matching
 * function that decodes the result, so both sides must agree on the ids. The caller shows the
 * entries, then passes the result back with the same oscillator or button code the menu was opened
 * for. Nothing is stored or applied here: state comes in as arguments, and the caller carries out
 * the returned change.
 */
#include "UI/Pages/Main/MainPageMenuItems.h"

#include <array>

namespace vornith::ui::r73
{
namespace
{
// The position is the rate index and the item id is that index plus 1, which keeps 0 free for a
// dismissed menu. "1/8" at index 1 has id 2 and is sent as rate 1, so reordering the names changes
// what is sent.
const std::array<const char*, 8> rateItemNames { "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T", "1/32T" };
const std::array<const char*, 5> modeItemNames { "Up", "Down", "Up / Down", "Random", "As Played" };

struct EnvelopeItem
{
    int id;
    const char* text;
};

// The ids interleave with the modulation list: these items select banks 1, 2 and 4, the modulation
// items banks 3 and 5. An id therefore can't be derived from an item's position.
const std::array<EnvelopeItem, 3> filterEnvelopeItems { { { 2, "FILTER ENV 1" }, { 3, "FILTER ENV 2" },
                                                          { 5, "FILTER ENV 3" } } };
const std::array<EnvelopeItem, 2> modulationEnvelopeItems { { { 4, "ENV 1" }, { 6, "ENV 2" } } };

// Also admits bank 0, which neither envelope menu lists.
constexpr int envelopeBankCount = 6;
} // namespace

int glideMenuOscillator (const juce::String& sourceRef)
{
    if (sourceRef == "BU-029")
        return 0;
    if (sourceRef == "BU-030")
        return 1;
    if (sourceRef == "BU-031")
        return 2;
    return -1;
}

MenuEntries glideMenuEntries (const GlideMenuState& state)
{
    const auto forOscillator = state.oscillator >= 0;
    const auto number = juce::String (state.oscillator + 1);

    MenuEntries entries;
    entries.push_back (MenuEntry::sectionHeader (forOscillator ? "OSCILLATOR " + number : juce::String ("VOICE")));
    entries.push_back (MenuEntry::subMenu (
        "Glide mode", { MenuEntry::item (glideItems::linked, "Linked", true, ! state.perOscillator),
                        MenuEntry::item (glideItems::perOscillator, "Per oscillator", true, state.perOscillator) }));

    if (! forOscillator)
        entries.push_back (MenuEntry::subMenu (
            "Poly glide", { MenuEntry::item (glideItems::polyOff, "Off", true, ! state.polyGlide),
                            MenuEntry::item (glideItems::polyOn, "On", true, state.polyGlide) }));
    else
        entries.push_back (MenuEntry::item (glideItems::selectOscillator, "Select OSC " + number + " glide",
                                            state.perOscillator,
                                            state.perOscillator && state.oscillator == state.selectedGlideBank));
    return entries;
}

GlideMenuOutcome glideMenuOutcome (int oscillator, int result, bool perOscillatorNow)
{
    GlideMenuOutcome outcome;
    switch (result)
    {
        case glideItems::linked:
            outcome.glideMode = 0.0f;
            break;
        case glideItems::perOscillator:
            outcome.glideMode = 1.0f;
            // Chosen from the voice's menu, the mode changes but the selected bank stays as it
            // was.
            if (oscillator >= 0)
                outcome.glideBank = oscillator;
            break;
        case glideItems::selectOscillator:
            // The mode is tested again because it may have changed while the menu was open.
            if (oscillator >= 0 && perOscillatorNow)
                outcome.glideBank = oscillator;
            break;
        case glideItems::polyOff:
            outcome.polyGlide = 0.0f;
            break;
        case glideItems::polyOn:
            outcome.polyGlide = 1.0f;
            break;
        default: break;
    }
    return outcome;
}

std::optional<ArpeggiatorSetting> arpeggiatorToggleSetting (const juce::String& sourceRef, bool enabled, bool latch,
                                                            bool oneNoteActive)
{
    // The condition groups as (oneNoteActive || ! enabled), so an arpeggiator already enabled
    // still sends 1 while One Note is active.
    if (sourceRef == "BU-323")
        return ArpeggiatorSetting { "enabled", oneNoteActive || ! enabled ? 1 : 0 };
    if (sourceRef == "BU-324" && ! oneNoteActive)
        return ArpeggiatorSetting { "latch", latch ? 0 : 1 };
    return std::nullopt;
}

MenuEntries arpeggiatorRateMenuEntries (bool tempoSync, int rateIndex)
{
    MenuEntries entries { MenuEntry::item (arpItems::tempoSync, "Tempo sync", true, tempoSync),
                          MenuEntry::item (arpItems::freeRate, "Free rate", true, ! tempoSync),
                          MenuEntry::separator() };
    // Free rate lists no divisions, so the menu then ends at the separator.
    if (tempoSync)
        for (int i = 0; i < (int) rateItemNames.size(); ++i)
            entries.push_back (MenuEntry::item (i + 1, rateItemNames[(size_t) i], true, i == rateIndex));
    return entries;
}

MenuEntries arpeggiatorModeMenuEntries (int mode)
{
    MenuEntries entries;
    for (int i = 0; i < (int) modeItemNames.size(); ++i)
        entries.push_back (MenuEntry::item (i + 1, modeItemNames[(size_t) i], true, i == mode));
    return entries;
}

MenuEntries arpeggiatorOctaveMenuEntries (int octaves)
{
    MenuEntries entries;
    for (int count = 1; count <= 4; ++count)
        entries.push_back (MenuEntry::item (count, juce::String (count) + (count == 1 ? " octave" : " octaves"), true,
                                            count == octaves));
    return entries;
}

std::optional<ArpeggiatorSetting> arpeggiatorMenuSetting (const juce::String& sourceRef, int result)
{
    // Keeps the result - 1 conversions below from producing a negative index.
    if (result <= 0)
        return std::nullopt;

    if (sourceRef == "MENU-171")
    {
        // Ids 100 and 101 must be matched before the range check, which would reject them as
        // rates.
        if (result == arpItems::tempoSync || result == arpItems::freeRate)
            return ArpeggiatorSetting { "sync", result == arpItems::tempoSync ? 1 : 0 };
        if (result <= (int) rateItemNames.size())
            return ArpeggiatorSetting { "rate", result - 1 };
        return std::nullopt;
    }
    if (sourceRef == "MENU-170" && result <= (int) modeItemNames.size())
        return ArpeggiatorSetting { "mode", result - 1 };
    // The item id is the octave count itself, so id 3 sends 3, while id 3 of the mode menu sends
    // 2. The limit must match the loop that builds the octave entries.
    if (sourceRef == "MENU-172" && result <= 4)
        return ArpeggiatorSetting { "octaves", result };
    return std::nullopt;
}

MenuEntries envelopeMenuEntries (bool modulation, int selectedBank)
{
    MenuEntries entries;
    const auto add = [&] (const auto& items)
    {
        for (const auto& item : items)
            entries.push_back (MenuEntry::item (item.id, item.text, true, item.id - 1 == selectedBank));
    };
    if (modulation)
        add (modulationEnvelopeItems);
    else
        add (filterEnvelopeItems);
    return entries;
}

int envelopeMenuBank (int result) noexcept
{
    const auto bank = result - 1;
    // A result of 0 gives -1 and 7 gives 6; both are turned into -1.
    return bank >= 0 && bank < envelopeBankCount ? bank : -1;
}
} // namespace vornith::ui::r73
