#include "Engine/SoundEngine.h"

#include <cmath>

// The arpeggiator's place on the audio road: after the phrase engine has
// rewritten the block's MIDI and before LFO retriggers and the voice
// schedulers read it. Its settings travel as one word, written whole by state
// and preset loads or field by field by the editor, and read once per block.

namespace vornith::engine
{
void SoundEngine::prepareArpeggiatorAndGlide()
{
    arpeggiator.prepare (sampleRate);
    polyGlide.setPolyGlideWindow (sampleRate);
}

void SoundEngine::resetArpeggiatorAndGlide() noexcept
{
    arpeggiator.reset();
    polyGlide.clearPolyGlideState();
}

void SoundEngine::runArpeggiator (int numSamples) noexcept
{
    arpeggiator.process (combinedMidi, numSamples, hostTempoBpm, isOneNoteActive(),
                         arpeggiatorSyncFlag(), arpeggiatorFreeRate());
}

bool SoundEngine::arpeggiatorSyncFlag() const noexcept
{
    if (arpSyncCell == nullptr)
        return true;

    const float value = arpSyncCell->load (std::memory_order_relaxed);
    return ! std::isfinite (value) || value >= 0.5f;
}

float SoundEngine::arpeggiatorFreeRate() const noexcept
{
    // "arp.rateHz" after modulation, taken when the block's controls were
    // evaluated; the arpeggiator limits it and takes 8 Hz for a value that is
    // not a number.
    return arpFreeRateHz;
}
} // namespace vornith::engine
