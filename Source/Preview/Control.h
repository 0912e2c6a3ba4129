#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::preview
{

/** The number of a control the editor edits. Control i is host parameter i:
    the same row in the parameter id table, in controlIds, in the host's list
    and in the stored state. The enumeration is 16 bits wide so any number can
    be formed; a value above 505 names no control, and every model operation
    treats it as absent. */
enum class Control : std::uint16_t
{
};

inline constexpr std::size_t controlCount = 506;

constexpr Control controlAt (std::size_t index) noexcept
{
    return static_cast<Control> (static_cast<std::uint16_t> (index));
}

constexpr std::size_t indexOf (Control control) noexcept
{
    return static_cast<std::size_t> (control);
}

constexpr bool isValidControl (Control control) noexcept
{
    return indexOf (control) < controlCount;
}

/** The controls of the three lowest destination layers of each LFO:
    ".dest", ".dest.extended" and ".dest.filter3". The three upper layers sit in
    regular blocks and are given by the functions below. */
struct LfoDestinationTier
{
    Control base;
    Control extended;
    Control filter3;
};

inline constexpr std::array<LfoDestinationTier, 3> lfoDestinationTiers {{
    { controlAt (81),  controlAt (249), controlAt (345) }, // lfo1.dest, lfo1.dest.extended, lfo1.dest.filter3
    { controlAt (87),  controlAt (250), controlAt (346) }, // lfo2.dest, lfo2.dest.extended, lfo2.dest.filter3
    { controlAt (312), controlAt (319), controlAt (320) }, // lfo3.dest, lfo3.dest.extended, lfo3.dest.filter3
}};

/** "lfoN.dest.semitone" of LFO 0..2. */
constexpr Control lfoSemitoneLayer (std::size_t lfo) noexcept     { return controlAt (390 + lfo); }
/** "lfoN.dest.modulator" of LFO 0..2. */
constexpr Control lfoModulatorLayer (std::size_t lfo) noexcept    { return controlAt (442 + lfo); }
/** "lfoN.dest.aftertouch" of LFO 0..2. */
constexpr Control lfoAftertouchLayer (std::size_t lfo) noexcept   { return controlAt (476 + lfo); }

/** The filter-mode group: "filter.mode", "filter2.mode", "filter.vintage" and
    "filter2.vintage". An edit of any of them is recorded for all four, because
    the two model choices and the two vintage switches decide together what
    each filter plays. */
inline constexpr std::array<Control, 4> filterModeGroup {
    controlAt (51), controlAt (209), controlAt (432), controlAt (433)
};

} // namespace vornith::preview
