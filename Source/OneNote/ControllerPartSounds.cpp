#include "OneNote/Controller.h"

#include "engine/PartVoiceSound.h"

namespace vornith::onenote
{
void Controller::applySound (int part, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    // In MIDI-only mode the phrase plays the instrument's own sound.
    if (! active || part < 1 || part > 3 || current.midiOnly)
        return;

    const auto i = (size_t) (part - 1);
    if (current.presetNumbers[i] >= 0)
    {
        // An artist preset that could not be built leaves the instrument's sound.
        if (current.presetApplied[i])
            params = current.presetSounds[i];
        return;
    }
    tralvek::writeVoiceSound (tralvek::voiceSoundFor (current.recipes[i], current.levelDb[i]), params);
}

void Controller::applyAmpRelease (int part, float& release, float& releaseCurve) const noexcept
{
    if (! active || part < 1 || part > 3 || current.midiOnly)
        return;

    const auto i = (size_t) (part - 1);
    if (current.presetNumbers[i] < 0)
    {
        release = current.recipes[i].release;
        releaseCurve = 0.0f;
    }
    else if (current.presetApplied[i])
    {
        release = current.presetSounds[i].ampEnvelope.release;
        releaseCurve = current.presetSounds[i].ampEnvelope.releaseCurve;
    }
}
} // namespace vornith::onenote
