#pragma once

#include "Preview/Control.h"
#include "Preview/ModMatrixTypes.h"
#include "UI/Controls/MenuEntries.h"

#include <string>
#include <vector>

namespace vornith::ui
{
/** The roles a choice selector can have; each lists and applies its choices
    in its own way. */
enum class SelectorRole
{
    plainChoice,     ///< the parameter's own choice names
    filterMode,      ///< 51 filter.mode, 209 filter2.mode: three models plus VINTAGE
    lfoDestination,  ///< 81, 87, 312: the grouped destination menu
    glideMode,       ///< 205: LINKED / PER OSC
    phaseMode,       ///< 217, 219: UNLOCKED / LOCKED
    oscillatorMode,  ///< 222, 225, 228: Analog / Wavetable / One-Shot
    wavetable,       ///< 223, 226, 229: factory tables and imported ones
};

SelectorRole selectorRoleFor (preview::Control control);

/** The other filter's mode control for a filter-mode control. */
preview::Control partnerFilterMode (preview::Control filterMode);
/** The vintage flag of a filter-mode control. */
preview::Control vintageFlagFor (preview::Control filterMode);
/** The one-shot flag of an oscillator-mode control's lane. */
preview::Control oneShotFlagFor (preview::Control oscillatorMode);
/** The lane 0..2 of an oscillator-mode or wavetable control, -1 for others. */
int laneOf (preview::Control control);

/** The filter menu's row for a filter: VINTAGE (3) when its vintage flag is
    set, else its model 0..2 from the stored mode value (model / 2). */
int filterModeMenuIndex (float modeValue, float vintageValue);

/** An oscillator's source: One-Shot (2) when the one-shot flag is on, else
    Wavetable (1) or Analog (0) by the mode. */
int oscillatorModeIndex (float modeValue, float oneShotValue);

/** Only one filter may run a Polivoks model: true when the other filter's
    stored mode value asks for one. */
bool otherFilterHoldsPolivoks (float otherModeValue);

/** The fixed names some selectors show instead of their parameter's. */
juce::StringArray fixedSelectorNames (SelectorRole role);

/** Everything a selector's menu is made from, read when it opens. */
struct SelectorMenuState
{
    SelectorRole role = SelectorRole::plainChoice;
    juce::StringArray names;          ///< the list the items show, id = index + 1
    int currentIndex = 0;
    bool polivoksRefused = false;     ///< filter modes: the other filter holds a Polivoks model
    bool importedTableActive = false; ///< wavetables: the lane plays an imported table
    std::string activeTableKey;       ///< its key
    std::vector<preview::OneShotLibraryEntry> library; ///< wavetables: the imported tables
};

inline constexpr int polivoksLimitItemId = 10001;
inline constexpr int noImportedTablesItemId = 19999;
inline constexpr int firstImportedTableItemId = 20000;

/** The selector's menu as data; empty when there is nothing to choose. */
MenuEntries selectorMenuEntries (const SelectorMenuState& state);

/** What choosing menu item `result` asks for. */
struct SelectorChoice
{
    enum class Kind
    {
        nothing,
        importedTable,    ///< load the imported table `key` into the lane
        factoryTable,     ///< load built-in table `index` into the lane
        filterMode,       ///< filter model `index` 0..3 (3 = VINTAGE)
        oscillatorMode,   ///< oscillator source `index` 0..2
        value,            ///< one gesture setting the control to `value`
    };

    Kind kind = Kind::nothing;
    int index = 0;
    float value = 0.0f;
    std::string key;

    bool operator== (const SelectorChoice&) const = default;
};

/** Turns a menu result into what it asks for; 0 (dismissed), refused Polivoks
    models, disabled hints and ids beyond the list ask for nothing. */
SelectorChoice selectorChoiceFor (const SelectorMenuState& state, int result);
} // namespace vornith::ui
