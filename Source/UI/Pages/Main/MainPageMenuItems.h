#pragma once

#include "UI/Controls/MenuEntries.h"

#include <optional>

namespace vornith::ui::r73
{
//==============================================================================
// Glide menu of the four glide-settings buttons.

/** The oscillator 0..2 a glide-settings button stands for ("BU-029" to
    "BU-031"); -1 for the voice's button and any other code. */
int glideMenuOscillator (const juce::String& sourceRef);

/** What the glide menu shows, read when it opens. */
struct GlideMenuState
{
    int oscillator = -1;        ///< 0..2, or -1 for the voice
    bool perOscillator = false; ///< "voice.glide.mode" is at least 0.5
    bool polyGlide = false;     ///< "voice.poly.glide" is at least 0.5
    int selectedGlideBank = 0;  ///< 0..2
};

namespace glideItems
{
inline constexpr int linked = 1;
inline constexpr int perOscillator = 2;
inline constexpr int selectOscillator = 3;
inline constexpr int polyOff = 10;
inline constexpr int polyOn = 11;
} // namespace glideItems

MenuEntries glideMenuEntries (const GlideMenuState& state);

/** The changes a glide menu choice asks for; empty members change nothing. */
struct GlideMenuOutcome
{
    std::optional<float> glideMode; ///< new "voice.glide.mode"
    std::optional<float> polyGlide; ///< new "voice.poly.glide"
    std::optional<int> glideBank;   ///< new selected glide bank

    bool operator== (const GlideMenuOutcome&) const = default;
};

/** What item `result` of a menu opened for `oscillator` asks for, with
    `perOscillatorNow` the glide mode when the choice is made. */
GlideMenuOutcome glideMenuOutcome (int oscillator, int result, bool perOscillatorNow);

//==============================================================================
// Arpeggiator buttons and menus.

/** One change handed to the arpeggiator's owner: a key ("enabled", "latch",
    "sync", "rate", "mode", "octaves") and its new value. */
struct ArpeggiatorSetting
{
    juce::String key;
    int value = 0;

    bool operator== (const ArpeggiatorSetting&) const = default;
};

namespace arpItems
{
inline constexpr int tempoSync = 100;
inline constexpr int freeRate = 101;
} // namespace arpItems

/** What the ON ("BU-323") and LATCH ("BU-324") buttons send without a menu.
    While One Note holds the arpeggiator, ON always asks to turn it on (the
    owner then turns One Note off) and LATCH sends nothing; other codes send
    nothing. */
std::optional<ArpeggiatorSetting> arpeggiatorToggleSetting (const juce::String& sourceRef, bool enabled, bool latch,
                                                            bool oneNoteActive);

MenuEntries arpeggiatorRateMenuEntries (bool tempoSync, int rateIndex);
MenuEntries arpeggiatorModeMenuEntries (int mode);
MenuEntries arpeggiatorOctaveMenuEntries (int octaves);

/** The setting item `result` of the menu of button `sourceRef` ("MENU-170",
    "MENU-171", "MENU-172") sends; none for a dismissed menu or an unknown
    item. */
std::optional<ArpeggiatorSetting> arpeggiatorMenuSetting (const juce::String& sourceRef, int result);

//==============================================================================
// Envelope menus of the FILTER and MOD buttons; item id = bank + 1.

MenuEntries envelopeMenuEntries (bool modulation, int selectedBank);

/** The bank an envelope menu item selects; -1 for none. */
int envelopeMenuBank (int result) noexcept;
} // namespace vornith::ui::r73
