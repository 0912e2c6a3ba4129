// The note-start evaluation of a voice's parameters. Settings a note latches
// when it starts (glide, envelope times, the rows its key ranges let play, a
// phrase part's sound) are computed for the note's own sample and part,
// instead of being taken from the record the voice was last given for another
// note.

#include "Engine/SoundEngine.h"

#include <cmath>

namespace vornith::engine
{
namespace
{
constexpr std::uint32_t firstEnvelopeDestination = 77;  // "AMP ENV ATTACK"
constexpr std::uint32_t lastEnvelopeDestination = 100;  // "ENV2 RELEASE"

bool isEnvelopeDestination (std::int64_t d) noexcept
{
    return d >= firstEnvelopeDestination && d <= lastEnvelopeDestination;
}

bool isGlideDestination (std::int64_t d) noexcept
{
    if (d < 0 || d >= (std::int64_t) vornith::dsp::mod::destinationCount)
        return false;
    const auto id = vornith::dsp::mod::destinations[(std::size_t) d].parameterId;
    return id.size() >= 6 && id.substr (id.size() - 6) == ".glide";
}
} // namespace

bool SoundEngine::hasActiveGlideModulation() const noexcept
{
    for (const auto& lfo : lfoParametersApplied)
        if (lfo.depthPercent > 0.0f && isGlideDestination (lfo.destination))
            return true;

    for (const auto row : matrix.voiceRows())
    {
        const auto& slot = matrix.slots()[row];
        if (slot.depth != 0.0f && isGlideDestination ((std::int64_t) slot.destination))
            return true;
    }
    return false;
}

bool SoundEngine::noteStartNeedsEvaluation (int channel) const noexcept
{
    if (hasActiveGlideModulation())
        return true;

    for (const auto& lfo : lfoParametersApplied)
        if (lfo.depthPercent > 0.0f && isEnvelopeDestination (lfo.destination))
            return true;

    for (const auto row : matrix.activeRows())
    {
        const auto& slot = matrix.slots()[row];
        if (slot.depth != 0.0f && isEnvelopeDestination ((std::int64_t) slot.destination))
            return true;
    }

    // Which rows sound depends on the note itself.
    if (keyRangesActive)
        return true;

    // A phrase part's own sound must be the one its first sample plays.
    if (! oneNote.active)
        return false;
    if (oneNote.current.midiOnly)
        return oneNoteRoleRouting.load (std::memory_order_relaxed);
    return oneNotePartUsesPreset (channel);
}

bool SoundEngine::prepareVoiceGlideForNote (int voice, int note, int channel, std::uint64_t serial,
                                                      float velocity, unsigned long blockSample) noexcept
{
    if (voice < 0 || voice >= numVoices || ! noteStartNeedsEvaluation (channel))
        return false;

    const auto v = (std::size_t) voice;
    const auto offset = (std::size_t) blockSample;
    consumeModulationMidi ((int) blockSample);
    beginVoiceModulationNote (voice, note, channel, serial);

    // The sources as the note's own sample sees them; the voice does not hold
    // the new note's velocity yet.
    const auto lfoValues = lfoValuesAtBlockSample (offset);
    refreshVoiceSources (v, lfoValues, 0);
    sourceBanks[v].values[vornith::dsp::mod::ModSourceBank::velocity] =
        std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;

    if (voiceModulationActive)
        evaluateVoiceParameters (v, directLfoRoutes (lfoValues), true);
    else
        evaluateVoiceParameters (v, LfoRoutes {}, false);

    handOverVoiceParameters (v);
    return true;
}
} // namespace vornith::engine
