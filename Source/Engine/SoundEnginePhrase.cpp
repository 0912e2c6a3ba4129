#include "Engine/SoundEngine.h"

#include <algorithm>

// One Note on the audio road: the phrase engine rewrites the block's combined
// MIDI with its phrase (channels 1 Chords, 2 Bass, 3 Lead), hands its pitch
// bends over as a separate list, and gives the voices that play a phrase part
// that part's own sound.

namespace vornith::engine
{
namespace
{
constexpr int centreBend = 8192;

float normalisedPhraseBend (int value) noexcept
{
    value = std::clamp (value, 0, 16383);
    return value < centreBend ? (float) (value - centreBend) / 8192.0f : (float) (value - centreBend) / 8191.0f;
}

bool isPhrasePart (int channel) noexcept
{
    return channel >= 1 && channel <= 3;
}
} // namespace

//==============================================================================
// Audio thread

void SoundEngine::runPhraseEngine (int numSamples) noexcept
{
    oneNote.process (combinedMidi, numSamples, hostTempoBpm);
    phraseBendCursor = 0;
    if (oneNote.bendCount > 0)
        performanceInput.notePitchBendSeen();
}

void SoundEngine::consumePhraseBends (int upToSample) noexcept
{
    const auto& phrase = oneNote;
    const int count = std::min (phrase.bendCount, (int) phrase.bends.size());
    while (phraseBendCursor < count && phrase.bends[(size_t) phraseBendCursor].sample <= upToSample)
    {
        const auto& bend = phrase.bends[(size_t) phraseBendCursor++];
        if (isPhrasePart (bend.channel))
            partBendSemitones[(size_t) (bend.channel - 1)] = 2.0f * normalisedPhraseBend (bend.value);
    }
}

float SoundEngine::phrasePartBendSemitones (int channel) const noexcept
{
    return isPhrasePart (channel) ? partBendSemitones[(size_t) (channel - 1)] : 0.0f;
}

void SoundEngine::resetPhraseBends() noexcept
{
    phraseBendCursor = 0;
    partBendSemitones.fill (0.0f);
}

bool SoundEngine::oneNotePartUsesPreset (int channel) const noexcept
{
    const auto& phrase = oneNote;
    return phrase.active && ! phrase.current.midiOnly && isPhrasePart (channel)
        && phrase.current.presetNumbers[(size_t) (channel - 1)] >= 0;
}

bool SoundEngine::applyOneNotePresetSound (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    if (! oneNotePartUsesPreset (channel))
        return false;

    oneNote.applySound (channel, params);
    keepOneShotRowsAndEnvelopeUse (params);
    return true;
}

void SoundEngine::applyOneNoteGeneratedSound (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    // A part with an artist preset already formed the record before
    // modulation; a generated part sound replaces the patch after it.
    if (oneNotePartUsesPreset (channel))
        return;
    oneNote.applySound (channel, params);
    keepOneShotRowsAndEnvelopeUse (params);
}

void SoundEngine::applyOneNoteRoleRouting (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    const auto& phrase = oneNote;
    // Key ranges already say which row plays which notes; they win.
    if (! phrase.active || ! phrase.current.midiOnly || ! isPhrasePart (channel) || keyRangesActive
        || ! oneNoteRoleRouting.load (std::memory_order_relaxed))
        return;

    // Chords keep the second row, Bass the first, Lead the third.
    static constexpr std::array<int, 3> keptRow { 1, 0, 2 };
    for (int r = 0; r < 3; ++r)
        if (r != keptRow[(size_t) (channel - 1)])
            params.rows[(size_t) r].level = 0.0;
}

void SoundEngine::applyOneNoteSounds (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    applyOneNotePresetSound (channel, params);
    applyOneNoteRoleRouting (channel, params);
    applyOneNoteGeneratedSound (channel, params);
}

void SoundEngine::keepOneShotRowsAndEnvelopeUse (vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    // A part sound replaces the rows, but a row the player switched to a
    // one-shot sample keeps playing it, and envelopes the patch's modulation
    // reads stay running.
    for (std::size_t r = 0; r < 3; ++r)
        if (baseParameters.rows[r].rowMode == 2)
            params.rows[r].rowMode = 2;
    params.filter3EnvelopeInUse = params.filter3EnvelopeInUse || baseParameters.filter3EnvelopeInUse;
    params.auxEnvelopeInUse = params.auxEnvelopeInUse || baseParameters.auxEnvelopeInUse;
    params.aux2EnvelopeInUse = params.aux2EnvelopeInUse || baseParameters.aux2EnvelopeInUse;
}

void SoundEngine::applyOneNoteAmpRelease (int channel, float& release, float& releaseCurve) const noexcept
{
    oneNote.applyAmpRelease (channel, release, releaseCurve);
}

void SoundEngine::noteOneNoteVoiceChannel (int voice, int channel) noexcept
{
    // While a phrase plays, the part a voice is about to play decides its
    // sound from the note's first sample on.
    if (oneNote.active && voice >= 0 && voice < numVoices)
        voiceChannel[(size_t) voice] = channel;
}
} // namespace vornith::engine
