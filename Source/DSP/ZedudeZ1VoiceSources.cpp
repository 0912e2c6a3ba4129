// Hand-over and retirement of user one-shot samples and wavetables. The
// processor frees a replaced source only after every voice has retired it and
// no longer names it, so a player may only drop a source nobody hears.

#include "DSP/ZedudeZ1Voice.h"

namespace vornith::dsp
{
bool ZedudeZ1Voice::copyRendersOneShot (std::size_t copy, std::size_t row) const noexcept
{
    // The row is enabled as a one-shot or still fading out of it.
    return (oscillators[copy].oneShotRows() & (1u << row)) != 0;
}

bool ZedudeZ1Voice::copyRendersWavetable (std::size_t copy, std::size_t row) const noexcept
{
    return (oscillators[copy].wavetableRows() & (1u << row)) != 0;
}

bool ZedudeZ1Voice::copyRowSilent (std::size_t copy, std::size_t row) const noexcept
{
    return copyGain[row][copy] == 0.0 && copyGainTarget[row][copy] == 0.0;
}

void ZedudeZ1Voice::setOneShotSamples (const std::array<const oneshot::Sample*, 3>& samples) noexcept
{
    for (std::size_t k = 0; k < copyCount; ++k)
    {
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            const bool keepsPlaying = noteActive && (parameters.rows[r].rowMode == 2 || copyRendersOneShot (k, r));
            oneShotPlayers[k][r].setSample (samples[r], keepsPlaying);
        }
    }
}

void ZedudeZ1Voice::setCustomWavetables (const std::array<const CustomWavetable*, 3>& tables) noexcept
{
    for (std::size_t k = 0; k < copyCount; ++k)
        for (std::size_t r = 0; r < rowCount; ++r)
            wavetableOscillators[k][r].setCustomTable (tables[r], noteActive && parameters.rows[r].rowMode == 1);
    customTablesMayFade = true;
}

void ZedudeZ1Voice::retireInactiveOneShots() noexcept
{
    // Dropping the faded-from source makes the rest of a running change fade
    // start from silence, which is inaudible here: the player is not heard.
    for (std::size_t k = 0; k < copyCount; ++k)
        for (std::size_t r = 0; r < rowCount; ++r)
            if (! noteActive || ! copyRendersOneShot (k, r) || copyRowSilent (k, r))
                oneShotPlayers[k][r].retirePreviousSample();
}

void ZedudeZ1Voice::retireInactiveCustomWavetables() noexcept
{
    // Runs every block: once no table fades, nothing can hold a previous
    // custom table until the tables are handed over again.
    if (! customTablesMayFade)
        return;
    bool fading = false;
    for (std::size_t k = 0; k < copyCount; ++k)
    {
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            auto& table = wavetableOscillators[k][r];
            if (! noteActive || ! copyRendersWavetable (k, r) || copyRowSilent (k, r))
                table.retirePreviousCustomTable();
            fading = fading || table.isCrossfading();
        }
    }
    customTablesMayFade = fading;
}

bool ZedudeZ1Voice::referencesOneShotSample (const oneshot::Sample* sample) const noexcept
{
    if (sample == nullptr)
        return false;
    for (const auto& copy : oneShotPlayers)
        for (const auto& player : copy)
            if (player.references (sample))
                return true;
    return false;
}

bool ZedudeZ1Voice::referencesCustomWavetable (const CustomWavetable* table) const noexcept
{
    if (table == nullptr)
        return false;
    for (const auto& copy : wavetableOscillators)
        for (const auto& oscillator : copy)
            if (oscillator.references (table))
                return true;
    return false;
}
} // namespace vornith::dsp
