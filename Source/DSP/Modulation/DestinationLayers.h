#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace vornith::dsp::mod
{

/** An LFO or matrix slot keeps its destination 0..109 in six parameters,
    because the base ".dest" choice stops at 60: the base and five layers above
    it. The highest layer that is set wins. */
enum class DestinationLayer : std::size_t
{
    base = 0,   ///< ".dest"
    extended,   ///< ".dest.extended": wavetable positions
    filter3,    ///< ".dest.filter3"
    semitone,   ///< ".dest.semitone"
    modulator,  ///< ".dest.modulator": LFO, envelope, arpeggiator, octave and macro rows
    aftertouch, ///< ".dest.aftertouch": a switch for the one destination above
};

inline constexpr std::size_t destinationLayerCount = 6;

/** How one layer maps its value to a destination number. A set value v gives
    offset + v rounded half up, held within offset + 1 .. offset + count. */
struct DestinationLayerRule
{
    std::string_view idSuffix;
    int offset;
    int count;
};

/** Indexed by DestinationLayer, from the base up. */
inline constexpr std::array<DestinationLayerRule, destinationLayerCount> destinationLayerRules {{
    { ".dest",            0,   60 }, // 0..60
    { ".dest.extended",   60,  3 },  // 61..63
    { ".dest.filter3",    63,  4 },  // 64..67
    { ".dest.semitone",   67,  3 },  // 68..70
    { ".dest.modulator",  70,  38 }, // 71..108
    { ".dest.aftertouch", 108, 1 },  // 109
}};

/** Plain values of the six layer parameters, indexed by DestinationLayer. */
using DestinationLayerValues = std::array<float, destinationLayerCount>;

/** The destination number 0..109 that six layer values stand for. A layer
    counts as set when its value is finite and at least 0.5; when none is, the
    number is 0. Never reads past the layers' ranges, whatever the values. */
int decodeLayeredDestination (const DestinationLayerValues& values) noexcept;

/** Reads the six layer parameters through their value cells and decodes them.
    A missing cell reads as 0 (not set). Lock-free; safe on the audio thread. */
int readExtendedDestination (const std::atomic<float>* base,
                             const std::atomic<float>* extended,
                             const std::atomic<float>* filter3,
                             const std::atomic<float>* semitone,
                             const std::atomic<float>* modulator,
                             const std::atomic<float>* aftertouch) noexcept;

} // namespace vornith::dsp::mod
