// Oscillator key ranges: a row can be limited to part of the keyboard, so one
// patch can split bass and lead across the keys. The ranges are read once per
// block and applied whenever a voice is handed its parameters; a note start
// is evaluated for its own note while any range is set, so a voice never
// starts a note with the rows chosen for its previous one.

#include "Engine/SoundEngine.h"

namespace vornith::engine
{
void SoundEngine::updateOscillatorKeyRanges() noexcept
{
    const auto& ranges = keyRangesRead.readIfMoved (parameterChanges, [this] { return parameterReader->readKeyRanges(); });
    keyRangeLow = ranges.low;
    keyRangeHigh = ranges.high;
    keyRangesActive = ranges.active;
}

void SoundEngine::applyOscillatorKeyRanges (std::size_t voice,
                                                     vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    if (! keyRangesActive || voice >= voiceNote.size())
        return;

    // A low note above the high note excludes every note: that row is muted.
    const auto note = (float) voiceNote[voice];
    for (std::size_t r = 0; r < 3; ++r)
        if (note < keyRangeLow[r] || note > keyRangeHigh[r])
            params.rows[r].level = 0.0;
}
} // namespace vornith::engine
