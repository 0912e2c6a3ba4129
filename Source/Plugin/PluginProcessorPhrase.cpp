#include "Plugin/PluginProcessor.h"

#include "State/Parameters/ParameterTables.h"

#include <algorithm>

// One Note on the audio road: the phrase engine rewrites the block's combined
// MIDI with its phrase (channels 1 Chords, 2 Bass, 3 Lead), hands its pitch
// bends over as a separate list, and gives the voices that play a phrase part
// that part's own sound.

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
// Message thread

void VornithAudioProcessor::convertArtistPreset (const std::array<float, vornith::onenote::ulvo::presetParameterCount>& values,
                                                 vornith::dsp::ZedudeZ1Parameters& params)
{
    using vornith::state::parameterCount;
    using vornith::state::parameterIds;
    namespace ulvo = vornith::onenote::ulvo;

    // The preset stands in for the host parameters: the stored values in the
    // cells of the first rows, the defaults beyond them, read by the very
    // reader the processor uses every block.
    std::array<std::atomic<float>, parameterCount> cells;
    for (int i = 0; i < parameterCount; ++i)
        cells[(size_t) i].store (i < ulvo::presetParameterCount ? values[(size_t) i]
                                                               : vornith::state::parameterDefaults[(size_t) i],
                                 std::memory_order_relaxed);

    const vornith::engine::RuntimeParameterReader reader ([&cells] (std::string_view id) -> vornith::engine::RuntimeParameterReader::Cell
    {
        const auto found = std::find (parameterIds.begin(), parameterIds.end(), id);
        return found == parameterIds.end() ? nullptr : &cells[(size_t) (found - parameterIds.begin())];
    });

    const ulvo::PresetSound sound { {}, {}, 0, 1, 0, values };
    const auto models = ulvo::presetFilterModels (sound);
    const auto filterModeWord = (std::uint32_t) (models.filter1 & 3) | ((std::uint32_t) (models.filter2 & 3) << 2);

    params = reader.readVoiceParameters (filterModeWord);
    for (int r = 0; r < 3; ++r)
        params.rows[(size_t) r].rowMode = ulvo::presetRowMode (sound, r);
    params.filterVintage = false;
    params.filter2Vintage = false;
    params.filter3EnvelopeInUse = false;
    params.auxEnvelopeInUse = false;
    params.aux2EnvelopeInUse = false;
}

juce::String VornithAudioProcessor::getOneNoteStateText (bool forHistory) const
{
    return forHistory ? oneNote->saveStateForHistory() : oneNote->saveState();
}

bool VornithAudioProcessor::restoreOneNoteState (const juce::String& text, bool forHistory)
{
    return forHistory ? oneNote->restoreStateForHistory (text) : oneNote->restoreState (text);
}

//==============================================================================
// Audio thread

void VornithAudioProcessor::runPhraseEngine (int numSamples) noexcept
{
    oneNote->process (combinedMidi, numSamples, hostTempoBpm);
    phraseBendCursor = 0;
    if (! pitchBendSeen && oneNote->bendCount > 0)
        pitchBendSeen = true;
}

void VornithAudioProcessor::consumePhraseBends (int upToSample) noexcept
{
    const auto& engine = *oneNote;
    const int count = std::min (engine.bendCount, (int) engine.bends.size());
    while (phraseBendCursor < count && engine.bends[(size_t) phraseBendCursor].sample <= upToSample)
    {
        const auto& bend = engine.bends[(size_t) phraseBendCursor++];
        if (isPhrasePart (bend.channel))
            partBendSemitones[(size_t) (bend.channel - 1)] = 2.0f * normalisedPhraseBend (bend.value);
    }
}

float VornithAudioProcessor::phrasePartBendSemitones (int channel) const noexcept
{
    return isPhrasePart (channel) ? partBendSemitones[(size_t) (channel - 1)] : 0.0f;
}

void VornithAudioProcessor::resetPhraseBends() noexcept
{
    phraseBendCursor = 0;
    partBendSemitones.fill (0.0f);
}

bool VornithAudioProcessor::oneNotePartUsesPreset (int channel) const noexcept
{
    const auto& engine = *oneNote;
    return engine.active && ! engine.current.midiOnly && isPhrasePart (channel)
        && engine.current.presetNumbers[(size_t) (channel - 1)] >= 0;
}

bool VornithAudioProcessor::applyOneNotePresetSound (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    if (! oneNotePartUsesPreset (channel))
        return false;

    oneNote->applySound (channel, params);
    keepOneShotRowsAndEnvelopeUse (params);
    return true;
}

void VornithAudioProcessor::applyOneNoteGeneratedSound (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    // A part with an artist preset already formed the record before
    // modulation; a generated part sound replaces the patch after it.
    if (oneNotePartUsesPreset (channel))
        return;
    oneNote->applySound (channel, params);
    keepOneShotRowsAndEnvelopeUse (params);
}

void VornithAudioProcessor::applyOneNoteRoleRouting (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    const auto& engine = *oneNote;
    // Key ranges already say which row plays which notes; they win.
    if (! engine.active || ! engine.current.midiOnly || ! isPhrasePart (channel) || keyRangesActive
        || ! oneNoteRoleRouting.load (std::memory_order_relaxed))
        return;

    // Chords keep the second row, Bass the first, Lead the third.
    static constexpr std::array<int, 3> keptRow { 1, 0, 2 };
    for (int r = 0; r < 3; ++r)
        if (r != keptRow[(size_t) (channel - 1)])
            params.rows[(size_t) r].level = 0.0;
}

void VornithAudioProcessor::applyOneNoteSounds (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept
{
    applyOneNotePresetSound (channel, params);
    applyOneNoteRoleRouting (channel, params);
    applyOneNoteGeneratedSound (channel, params);
}

void VornithAudioProcessor::keepOneShotRowsAndEnvelopeUse (vornith::dsp::ZedudeZ1Parameters& params) const noexcept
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

void VornithAudioProcessor::applyOneNoteAmpRelease (int channel, float& release, float& releaseCurve) const noexcept
{
    oneNote->applyAmpRelease (channel, release, releaseCurve);
}

void VornithAudioProcessor::noteOneNoteVoiceChannel (int voice, int channel) noexcept
{
    // While a phrase plays, the part a voice is about to play decides its
    // sound from the note's first sample on.
    if (oneNote->active && voice >= 0 && voice < numVoices)
        voiceChannel[(size_t) voice] = channel;
}
