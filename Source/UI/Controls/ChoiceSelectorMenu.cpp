/*
 * Decides by control index how a selector behaves and translates between a menu state and the rows
 * shown for it. selectorRoleFor picks the role, and the companion functions find the second
 * control that some roles need. selectorMenuEntries numbers the rows and selectorChoiceFor turns a
 * chosen number back into an action, so both must be given the same state. The functions keep
 * nothing between calls.
 */
#include "UI/Controls/ChoiceSelectorMenu.h"

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/DestinationMenu.h"

#include "DSP/Modulation/ModDestinations.h"

#include <algorithm>

namespace vornith::ui
{
namespace
{
using preview::Control;
using preview::controlAt;
using preview::indexOf;

constexpr std::size_t filter1Mode = 51;
constexpr std::size_t filter2Mode = 209;
constexpr std::size_t filter1Vintage = 432;
constexpr std::size_t filter2Vintage = 433;
constexpr std::size_t glideMode = 205;
constexpr std::size_t firstOscillatorMode = 222;
constexpr std::size_t firstOneShotFlag = 473;
constexpr std::size_t firstWavetable = 223;
// Oscillator modes and wavetables lie three apart, at 222, 225, 228 and 223, 226, 229, while the
// one-shot flags are adjacent, at 473, 474 and 475.
constexpr std::size_t laneStride = 3;

// The Polivoks models' rows in the filter menu (ids 2 and 3).
constexpr int polivoksLowPass = 1;
constexpr int polivoksBandPass = 2;
constexpr int vintageRow = 3;
constexpr int oneShotRow = 2;

bool isPolivoksRow (int index) noexcept
{
    return index == polivoksLowPass || index == polivoksBandPass;
}

bool isLaneControl (std::size_t index, std::size_t first) noexcept
{
    // The lower bound comes first because the subtraction is unsigned and would wrap for a smaller
    // index.
    return index >= first && index <= first + 2 * laneStride && (index - first) % laneStride == 0;
}

MenuEntry listItem (const SelectorMenuState& state, int index)
{
    // While an imported table is active its library row carries the tick, so the factory rows must
    // go without one.
    const auto ticked = index == state.currentIndex
                        && ! (state.role == SelectorRole::wavetable && state.importedTableActive);
    const auto enabled = ! (state.role == SelectorRole::filterMode && state.polivoksRefused && isPolivoksRow (index));
    // Ids start at 1 because a JUCE menu returns 0 when it is dismissed.
    return MenuEntry::item (index + 1, state.names[index], enabled, ticked);
}

void addImportedTables (MenuEntries& menu, const SelectorMenuState& state)
{
    menu.push_back (MenuEntry::separator());
    menu.push_back (MenuEntry::sectionHeader ("Imported wavetables"));

    if (state.library.empty())
    {
        // A disabled row that explains the empty list instead of leaving a bare header.
        menu.push_back (MenuEntry::item (noImportedTablesItemId, "Use Settings > Import content... to add tables", false));
        return;
    }

    for (std::size_t j = 0; j < state.library.size(); ++j)
    {
        const auto& entry = state.library[j];
        const auto ticked = state.importedTableActive && entry.key == state.activeTableKey;
        menu.push_back (MenuEntry::item (firstImportedTableItemId + (int) j, juce::String::fromUTF8 (entry.name.c_str()),
                                         true, ticked));
    }
}
} // namespace

SelectorRole selectorRoleFor (Control control)
{
    switch (indexOf (control))
    {
        case filter1Mode:
        case filter2Mode: return SelectorRole::filterMode;
        case 81:
        case 87:
        case 312: return SelectorRole::lfoDestination;
        case glideMode: return SelectorRole::glideMode;
        case 217:
        case 219: return SelectorRole::phaseMode;
        default: break;
    }

    if (isLaneControl (indexOf (control), firstOscillatorMode))
        return SelectorRole::oscillatorMode;
    if (isLaneControl (indexOf (control), firstWavetable))
        return SelectorRole::wavetable;
    return SelectorRole::plainChoice;
}

// Expects one of the two filter modes; every other control is taken for filter 2's and gets filter
// 1's back.
Control partnerFilterMode (Control filterMode)
{
    return controlAt (indexOf (filterMode) == filter1Mode ? filter2Mode : filter1Mode);
}

Control vintageFlagFor (Control filterMode)
{
    return controlAt (indexOf (filterMode) == filter1Mode ? filter1Vintage : filter2Vintage);
}

Control oneShotFlagFor (Control oscillatorMode)
{
    // Needs an oscillator-mode control: 225 gives 473 + (225 - 222) / 3 = 474. A lower index would
    // wrap.
    return controlAt (firstOneShotFlag + (indexOf (oscillatorMode) - firstOscillatorMode) / laneStride);
}

// Returns 0 to 2 for an oscillator-mode or wavetable control and -1 for all others, which callers
// must rule out before using it as an index.
int laneOf (Control control)
{
    const auto index = indexOf (control);
    if (isLaneControl (index, firstOscillatorMode))
        return (int) ((index - firstOscillatorMode) / laneStride);
    if (isLaneControl (index, firstWavetable))
        return (int) ((index - firstWavetable) / laneStride);
    return -1;
}

int filterModeMenuIndex (float modeValue, float vintageValue)
{
    // The flag outranks the mode, whatever value the mode still holds.
    if (vintageValue > 0.5f)
        return vintageRow;
    return choiceIndexFor (modeValue, 3);
}

int oscillatorModeIndex (float modeValue, float oneShotValue)
{
    if (oneShotValue >= 0.5f)
        return oneShotRow;
    return modeValue >= 0.5f ? 1 : 0;
}

bool otherFilterHoldsPolivoks (float otherModeValue)
{
    // chooseFilterMode writes 0, 0.5 or 1, so 0.25 divides the first row from the two Polivoks
    // rows.
    return otherModeValue >= 0.25f;
}

juce::StringArray fixedSelectorNames (SelectorRole role)
{
    switch (role)
    {
        case SelectorRole::oscillatorMode: return { "Analog", "Wavetable", "One-Shot" };
        case SelectorRole::glideMode: return { "LINKED", "PER OSC" };
        case SelectorRole::phaseMode: return { "UNLOCKED", "LOCKED" };
        case SelectorRole::lfoDestination:
        {
            juce::StringArray labels;
            // The length is passed along, so a label need not end in a null character.
            for (const auto& destination : dsp::mod::destinations)
                labels.add (juce::String (destination.label.data(), destination.label.size()));
            return labels;
        }
        case SelectorRole::plainChoice:
        case SelectorRole::filterMode:
        case SelectorRole::wavetable: break;
    }
    return {};
}

MenuEntries selectorMenuEntries (const SelectorMenuState& state)
{
    if (state.names.isEmpty())
        return {};
    // These rows come from their own builder, yet selectorChoiceFor reads their ids as index + 1
    // like the others.
    if (state.role == SelectorRole::lfoDestination)
        return destinationMenuEntries (state.currentIndex);

    MenuEntries menu;
    for (int index = 0; index < state.names.size(); ++index)
        menu.push_back (listItem (state, index));

    if (state.role == SelectorRole::filterMode && state.polivoksRefused)
        menu.push_back (MenuEntry::item (polivoksLimitItemId,
                                         "One Soviet filter maximum (CPU): choose another filter mode", false));
    if (state.role == SelectorRole::wavetable)
        addImportedTables (menu, state);
    return menu;
}

// Reverses the numbering of selectorMenuEntries. A dismissed menu, a refused Polivoks row and an
// id outside the list all give the default choice.
SelectorChoice selectorChoiceFor (const SelectorMenuState& state, int result)
{
    const auto count = state.names.size();
    const auto index = result - 1;

    if (result <= 0)
        return {};
    if (state.role == SelectorRole::filterMode && state.polivoksRefused && isPolivoksRow (index))
        return {};

    if (state.role == SelectorRole::wavetable)
    {
        // Tested before the factory rows, so an id in the imported range always means a library
        // entry. Its key goes along because the model is asked by key, not by position.
        const auto imported = result - firstImportedTableItemId;
        if (imported >= 0 && imported < (int) state.library.size())
            return { SelectorChoice::Kind::importedTable, imported, 0.0f, state.library[(std::size_t) imported].key };
        if (result <= count)
            return { SelectorChoice::Kind::factoryTable, index, 0.0f, {} };
    }

    if (result > count)
        return {};
    if (state.role == SelectorRole::filterMode && index <= vintageRow)
        return { SelectorChoice::Kind::filterMode, index, 0.0f, {} };
    if (state.role == SelectorRole::oscillatorMode && index <= oneShotRow)
        return { SelectorChoice::Kind::oscillatorMode, index, 0.0f, {} };
    // A single choice has nothing to select, and the division below would be by zero.
    if (count < 2)
        return {};
    // Spreads the rows evenly over 0 to 1: with five names, result 3 is index 2 and gives 2 / 4 =
    // 0.5.
    return { SelectorChoice::Kind::value, index, (float) std::min (index, count - 1) / (float) (count - 1), {} };
}
} // namespace vornith::ui
