#pragma once

#include "DSP/Modulation/ModDestinations.h"

#include <array>
#include <cstdint>
#include <string>

namespace vornith::preview
{

inline constexpr int modMatrixSlotCount = 24;

/** One matrix route as the editor sets it. All zero is an empty slot. */
struct ModRouting
{
    std::int32_t source = 0;      ///< modulation source 0..18, 0 = none
    std::int32_t destination = 0; ///< destination 0..109
    float depth = 0.0f;           ///< percent, -100..100
    bool mode = false;            ///< false "UNI", true "BI"

    bool operator== (const ModRouting&) const = default;
};

/** What the editor reads to draw the matrix. */
struct ModMatrixSnapshot
{
    /** Route k is matrix slot k ("matrix01.*" is slot 0). */
    std::array<ModRouting, modMatrixSlotCount> routes {};
    /** Live value of each source as last published by the audio thread; all 0
        when no publication could be read. */
    std::array<float, dsp::mod::modSourceCount> sourceValues {};
    /** Raised by the audio thread whenever a slot's source, destination, depth
        or mode changes; wraps at 2^32. */
    std::uint32_t routingRevision = 0;
};

/** One row of a one-shot or wavetable library listing; UTF-8 texts. */
struct OneShotLibraryEntry
{
    /** The factory file's content digest (64 lowercase hex digits), or an
        installed item's two identity texts joined by "@". */
    std::string key;
    std::string name;
    /** "Imported" for an installed one-shot without a category. */
    std::string category;
};

/** What the editor shows of one oscillator lane. Immutable once published and
    shared read-only; built by the sample state. */
struct OneShotPreview;

} // namespace vornith::preview
