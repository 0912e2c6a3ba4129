#include "Plugin/PluginProcessor.h"

#include "DSP/AmpEnvelope.h"

// Once per block the host parameters become the plain records the engine
// reads: one voice record, one rack record per effect group, the master gain
// and the wear amount.

void VornithAudioProcessor::updateRuntimeParameters (bool forceRefresh) noexcept
{
    baseParameters = parameterReader->readVoiceParameters (polivoksModes.load());
    for (int v = 0; v < numVoices; ++v)
        ensureVoiceParameters (v);
    applyPerformanceModulation();

    updateReleaseTails (forceRefresh);

    baseRackParameters = parameterReader->readRackParameters();
    for (std::uint64_t g = 0; g < effectRouting.effectGroupCount && g < racks.size(); ++g)
        racks[(size_t) g].setParameters (vornith::plugin::RuntimeParameterReader::maskedForGroup (
            baseRackParameters, effectRouting.groupMask[(size_t) g]));

    masterGain.setTargetLinearGain (parameterReader->masterGain());
    wearColour.targetAmount = parameterReader->wearAmount();
}

void VornithAudioProcessor::ensureVoiceParameters (int voice) noexcept
{
    // Per-voice modulation evaluates each voice's own record here once it
    // joins the road; until then every voice plays the base record, or the
    // sound of the One Note part it plays.
    auto params = baseParameters;
    applyOneNoteSounds (voiceChannel[(size_t) voice], params);
    voices[(size_t) voice].setModulatedParameters (params);
}

void VornithAudioProcessor::applyPerformanceModulation() noexcept
{
    // Pitch bend reaches the voices at the block start. The per-voice
    // modulation work replaces this with its slewed, per-sample bend.
    if (! pitchBendSeen)
        return;
    for (int v = 0; v < numVoices; ++v)
        voices[(size_t) v].setPitchBendSemitones (pitchBendSemitones + phrasePartBendSemitones (voiceChannel[(size_t) v]));
}

void VornithAudioProcessor::updateReleaseTails (bool forceRefresh) noexcept
{
    // The schedulers keep a released note counted as sounding for as long as
    // the longest release can last. Every channel starts from the amp
    // envelope's release; One Note parts sound with their own.
    const auto& amp = baseParameters.ampEnvelope;
    auto tailSamples = [this] (float release, float curve) noexcept
    {
        vornith::dsp::AmpEnvelope::Parameters shape;
        shape.attack = 0.01f;
        shape.decay = 0.02f;
        shape.sustain = 0.7f;
        shape.release = release;
        shape.releaseCurve = curve;
        return vornith::dsp::AmpEnvelope::maximumReleaseSamples (shape, sampleRate);
    };

    auto& cache = releaseTailCache;
    if (forceRefresh || amp.release != cache.release || amp.releaseCurve != cache.curve)
    {
        cache.samples = tailSamples (amp.release, amp.releaseCurve);
        cache.release = amp.release;
        cache.curve = amp.releaseCurve;
    }

    for (int channel = 1; channel <= 16; ++channel)
    {
        float release = amp.release, curve = amp.releaseCurve;
        applyOneNoteAmpRelease (channel, release, curve);

        const auto c = (size_t) (channel - 1);
        if (! forceRefresh && release == cache.channelRelease[c] && curve == cache.channelCurve[c])
            continue;

        const auto samples = (release == amp.release && curve == amp.releaseCurve) ? cache.samples
                                                                                   : tailSamples (release, curve);
        polyScheduler.setChannelReleaseSamples (channel, samples);
        monoScheduler.setChannelReleaseSamples (channel, samples);
        cache.channelRelease[c] = release;
        cache.channelCurve[c] = curve;
    }
}
