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
    // joins the road; until then every voice plays the base record.
    voices[(size_t) voice].setModulatedParameters (baseParameters);
}

void VornithAudioProcessor::applyPerformanceModulation() noexcept
{
    // Pitch bend reaches the voices at the block start. The per-voice
    // modulation work replaces this with its slewed, per-sample bend.
    if (! pitchBendSeen)
        return;
    for (auto& voice : voices)
        voice.setPitchBendSemitones (pitchBendSemitones);
}

void VornithAudioProcessor::updateReleaseTails (bool forceRefresh) noexcept
{
    // The schedulers keep a released note counted as sounding for as long as
    // the longest release can last. With no modulated release and no phrase
    // part sounds yet, every channel shares the amp envelope's release.
    const auto& amp = baseParameters.ampEnvelope;
    if (! forceRefresh && amp.release == releaseTailCache.release && amp.releaseCurve == releaseTailCache.curve)
        return;

    vornith::dsp::AmpEnvelope::Parameters shape;
    shape.attack = 0.01f;
    shape.decay = 0.02f;
    shape.sustain = 0.7f;
    shape.release = amp.release;
    shape.releaseCurve = amp.releaseCurve;
    const auto samples = vornith::dsp::AmpEnvelope::maximumReleaseSamples (shape, sampleRate);

    for (int channel = 1; channel <= 16; ++channel)
    {
        polyScheduler.setChannelReleaseSamples (channel, samples);
        monoScheduler.setChannelReleaseSamples (channel, samples);
    }
    releaseTailCache = { amp.release, amp.releaseCurve };
}
