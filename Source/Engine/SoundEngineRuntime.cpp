#include "Engine/SoundEngine.h"

#include "DSP/AmpEnvelope.h"

// Once per block the host parameters become the plain records the engine
// reads: one voice record, one rack record per effect group, the master gain
// and the wear amount. The records are read from the parameters again only
// once some parameter changed; most blocks find them where they were.

namespace vornith::engine
{
void SoundEngine::updateRuntimeParameters (bool forceRefresh) noexcept
{
    updateOscillatorKeyRanges();
    const auto filterModes = polivoksModes.load();
    if (filterModes != voiceRecordFilterModes)
    {
        // The filter models live outside the parameters: their word is a key of its own.
        voiceRecordRead.stamp.forget();
        voiceRecordFilterModes = filterModes;
    }
    baseParameters = voiceRecordRead.readIfMoved (
        parameterChanges, [this, filterModes] { return parameterReader->readVoiceParameters (filterModes); });
    // Per-voice modulation at the block start (and the bends).
    beginBlockModulation();

    updateReleaseTails (forceRefresh);

    baseRackParameters = rackRecordRead.readIfMoved (parameterChanges, [this] { return parameterReader->readRackParameters(); });
    const auto& masterControls = masterControlsRead.readIfMoved (
        parameterChanges, [this] { return MasterControls { parameterReader->masterGain(), parameterReader->wearAmount() }; });
    // Routes to effect and master destinations, evaluated once per block.
    auto rackRecord = baseRackParameters;
    float master = masterControls.gain;
    applyGlobalModulation (rackRecord, master);
    for (std::uint64_t g = 0; g < effectRouting.effectGroupCount && g < racks.size(); ++g)
        racks[(size_t) g].setParameters (RuntimeParameterReader::maskedForGroup (
            rackRecord, effectRouting.groupMask[(size_t) g]));

    masterChain.setTargets (master, masterControls.wear);
}

void SoundEngine::updateReleaseTails (bool forceRefresh) noexcept
{
    // The schedulers keep a released note counted as sounding for as long as
    // the longest release can last. Every channel starts from the amp
    // envelope's release; One Note parts sound with their own.
    // A modulated release may reach 10 s on any note.
    auto amp = baseParameters.ampEnvelope;
    const bool releaseModulated = hasActiveEnvelopeModulation (true);
    if (releaseModulated)
        amp.release = 10.0f;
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
        if (releaseModulated)
            release = 10.0f;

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
} // namespace vornith::engine
