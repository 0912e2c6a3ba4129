#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vornith::onenote::ulvo
{
/** The artist preset groups; a phrase part (0 Chords, 1 Bass, 2 Lead) uses the group of
    the same number. */
enum class Part : std::int32_t
{
    Chords = 0,
    Bass = 1,
    Arp = 2
};

/** How many of the instrument's parameters a preset stores (osc1.type .. filter3.env.source). */
constexpr int presetParameterCount = 389;
constexpr int presetCount = 31;

/** A complete part sound designed for one group. */
struct PresetSound
{
    std::string_view name;
    std::string_view id;          // 64 lower-case hex digits; what a saved session refers to
    std::uint32_t reserved0;      // 0
    std::uint32_t reserved1;      // 1
    std::uint32_t flags;          // 0, 1, 0x10000 or 0x10001; not read by the phrase engine
    std::array<float, presetParameterCount> values;
};

/** In group order: Chords 0..9, Bass 10..19, Arp 20..30. */
extern const std::array<PresetSound, presetCount> presets;

/** Presets in a group: 10, 10 and 11. */
int presetsInGroup (Part group) noexcept;

/** The preset, or null for a group above Arp, a negative number or one past the group. */
const PresetSound* preset (Part group, int number) noexcept;

/** The filter models a preset plays with: filter.mode and filter2.mode rounded and clamped
    to 0..2, except that the second filter falls back to the ladder (0) when both ask for a
    Polivoks model, since only one filter may run a Polivoks model at a time. */
struct FilterModels
{
    int filter1;
    int filter2;
};
FilterModels presetFilterModels (const PresetSound& sound) noexcept;

/** An oscillator row's mode (0 analog, 1 wavetable) from oscN.mode, rounded; a preset never
    selects one-shot playback. */
int presetRowMode (const PresetSound& sound, int row) noexcept;

/** Writes an artist preset into a voice record. convert (values, params) is the instrument's
    own conversion of parameter values into the voice record, reading the preset's values in
    place of the host parameters (with presetFilterModels and presetRowMode, no vintage
    filters and no extra envelopes in use). Returns false, leaving params untouched and
    convert uncalled, when the group or number names no preset. */
template <typename VoiceParameters, typename Conversion>
bool applyPresetSound (Part group, int number, VoiceParameters& params, Conversion&& convert)
{
    const auto* sound = preset (group, number);
    if (sound == nullptr)
        return false;
    convert (sound->values, params);
    return true;
}
} // namespace vornith::onenote::ulvo
