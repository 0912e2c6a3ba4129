#pragma once

#include <cstdint>

namespace vornith::onenote
{
/** What a catalogue phrase compiles to in a default session: its size, what had to be left
    out, its pitch span and loop length. */
struct PatternAudit
{
    std::int32_t eventCount = 0;
    std::int32_t noteCount = 0;
    std::int32_t dropped = 0;
    std::int32_t lowPitch = 127;
    std::int32_t highPitch = -127;
    std::int32_t loopTicks = 0;
};

/** Checks of single catalogue entries, compiled exactly as a player would hear them in a
    fresh session in C major (major) or C minor. */
class CatalogueAudit
{
public:
    /** Throws std::runtime_error when the generator rejects the entry. */
    static PatternAudit auditPattern (int index, bool major, int complexity);
    /** The root playback would use for a held root. */
    static int fitRoot (int index, int root, bool major);
};
} // namespace vornith::onenote
