/*
 * Takes the engine from stopped to playable and back. prepareToPlay fixes the sample rate and
 * block size and has prepareStages size the buffers, schedulers, voices, racks and tables. Only
 * when that succeeds does it reset the musical state and read the parameters. resetRuntime returns
 * that state to its start from a seed and a mod wheel position, while releaseResources silences
 * the voices and clears the state. Voice seeds all come from runtimeSeed, so it must be settled
 * before a voice is reset.
 */
#include "Engine/SoundEngine.h"

#include "DSP/Common/SplitMix64.h"

#include <cmath>

// Preparation, runtime reset and release: everything the audio road needs is
// sized here, so a block never allocates.

namespace vornith::engine
{
// Adds the voice index to the engine's seed and mixes the sum once, so neighbouring voices get
// unlike seeds while the same engine seed repeats the same ones.
std::uint64_t SoundEngine::voiceSeed (int voice) const noexcept
{
    return vornith::dsp::SplitMix64::step (runtimeSeed + (std::uint64_t) voice);
}

void SoundEngine::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    prepared = false;

    // Refused arguments change nothing at all, so a host that retries with
    // sensible values finds the engine as it left it.
    if (newSampleRate > 768000.0 || maximumBlockSize > maximumBlockSamples)
        return;

    // Read before resetRuntime resets performanceInput, then handed back to it, so the wheel
    // position survives a new preparation.
    const auto remembered = performanceInput.getPerformanceModWheel();
    pendingRuntimeReset.exchange (-1, std::memory_order_acq_rel);

    // NaN gets past the upper limit above because every comparison with it is false; here it falls
    // back to 48000 Hz, as do rates below 8000 Hz.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0;
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    maxBlockSize = maximumBlockSize >= 2 ? maximumBlockSize : 1;

    bool ok = false;
    try
    {
        ok = prepareStages();
    }
    catch (const std::exception&)
    {
        ok = false;
    }

    prepared = ok;
    if (! prepared)
        return;

    resetRuntime (runtimeSeed, remembered);
    updateMatrixAndLfoParameters();
    lfoEngine.reset (runtimeSeed);
    // Forced because the release tails are cached by release time and curve alone: after a change
    // of sample rate the same time is a different number of samples.
    updateRuntimeParameters (true);
    publishTailLength();
}

bool SoundEngine::prepareStages()
{
    combinedMidi.ensureSize (0x20000);
    combinedMidi.clear();
    segmentMidi.ensureSize (0x20000);
    segmentMidi.clear();
    oneNote.collectBends = true;
    oneNote.prepare (sampleRate);
    prepareArpeggiatorAndGlide();

    polyScheduler.prepare (sampleRate, maxBlockSize);
    monoScheduler.prepare (sampleRate, maxBlockSize);

    if (! fadeTables.build (sampleRate))
        return false; // rates above 409600 Hz would need longer mode fades

    bool voicesReady = true;
    // prepare stands left of the &&, so the remaining voices are still prepared after one has
    // failed; the racks below work the same way.
    for (int v = 0; v < numVoices; ++v)
        voicesReady = voices[(size_t) v].prepare (sampleRate, (std::size_t) maxBlockSize, (std::size_t) v, voiceSeed (v)) && voicesReady;

    const bool light = lightCpuRequested.load (std::memory_order_acquire);
    bool lightConfirmed = true;
    for (auto& voice : voices)
        lightConfirmed = voice.setLightCpuModeIfIdle (light) && lightConfirmed;
    lightCpuApplied.store (light ? 1 : 0, std::memory_order_release);

    bool racksReady = true;
    for (auto& rack : racks)
        racksReady = rack.prepare (sampleRate, (std::size_t) maxBlockSize) && racksReady;

    // Sized for the largest block allowed, not the host's current one, so a later preparation with
    // another block size finds the buffers fitting and keeps them.
    for (auto& scratch : groupScratch)
        if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != maximumBlockSamples)
        {
            scratch.setSize (2, maximumBlockSamples);
            scratch.clear();
        }

    routeFade.setStep (RouteFade::stepForRate (sampleRate));
    const bool lfoReady = lfoEngine.prepare (sampleRate);
    prepareModulation();

    outputScope.setSampleRate ((float) sampleRate);
    outputScope.advanceEpoch();

    masterChain.prepare (sampleRate);

    voiceCountGain = {};
    // Five milliseconds rounded down: 240 samples at 48000 Hz, 220 at 44100 Hz.
    voiceCountGain.rampLength = (int) std::floor (0.005 * sampleRate);

    return voicesReady && lightConfirmed && racksReady && lfoReady;
}

void SoundEngine::resetVoiceBookkeeping (int voice) noexcept
{
    const auto v = (size_t) voice;
    voiceNoteActive[v] = false;
    voiceTraceSerial[v] = 0;
    voiceChannel[v] = 0;
    voiceNoteSerial[v] = 0;
}

void SoundEngine::resetRuntime (std::uint64_t seed, float modWheelPosition) noexcept
{
    // Comes before configureEffectRouting, which copies the order requested on rack 0 to the other
    // racks.
    adoptRackOrder();
    runtimeSeed = seed != 0 ? seed : defaultRuntimeSeed;

    polyScheduler.releaseResources();
    monoScheduler.releaseResources();
    oneNote.reset();
    resetPhraseBends();
    resetArpeggiatorAndGlide();

    currentVoiceMode = requestedVoiceMode();
    modeTransition = {};
    modeTransition.target = modeTransition.pending = currentVoiceMode;

    configureEffectRouting (readEffectRouteMasks());
    routeFade.snapToIdle();

    lfoEngine.reset (runtimeSeed);
    resetModulation();
    masterChain.reset (sampleRate, parameterReader->wearAmount());
    voiceCountGain.current = voiceCountGain.target = 1.0f;
    voiceCountGain.remaining = 0;

    for (int v = 0; v < numVoices; ++v)
    {
        ensureVoiceParameters (v);
        voices[(size_t) v].reset (voiceSeed (v));
        resetVoiceBookkeeping (v);
    }

    // The wheel is rounded to a MIDI step: 0.5 * 127 = 63.5 becomes 64, so 0.5 is restored as 64 /
    // 127, about 0.504. A position that is not finite becomes 0.
    const float w = std::isfinite (modWheelPosition) ? juce::jlimit (0.0f, 1.0f, modWheelPosition) : 0.0f;
    const float wheel = (float) std::lround (w * 127.0f) / 127.0f;
    performanceInput.reset (wheel);

    for (auto& voice : voices)
        voice.setPitchBendSemitones (0.0f);

    sampleClock = blockStartSample = 0;
    uiNotes.discardPending();
    combinedMidi.clear();
    segmentMidi.clear();
    masterChain.clearGuardTelemetry();
    meters.clear();
    for (auto& word : heldNoteBits)
        word.store (0, std::memory_order_relaxed);
    resetOneShotSelection();
}

void SoundEngine::releaseResources()
{
    prepared = false;
    oneNote.reset();
    resetPhraseBends();

    for (int v = 0; v < numVoices; ++v)
    {
        voices[(size_t) v].reset (voiceSeed (v));
        resetVoiceBookkeeping (v);
    }

    polyScheduler.releaseResources();
    monoScheduler.releaseResources();
    for (auto& rack : racks)
        rack.releaseResources();
    publishTailLength();
    lfoEngine.reset (runtimeSeed);
    resetArpeggiatorAndGlide();

    // The mod wheel's position stays: the next preparation restores it.
    performanceInput.release();
    for (auto& voice : voices)
        voice.setPitchBendSemitones (0.0f);
    sampleClock = blockStartSample = 0;

    masterChain.reset (sampleRate, parameterReader->wearAmount());

    combinedMidi.clear();
    segmentMidi.clear();
    modeTransition = {};
    masterChain.clearGuardTelemetry();
    for (auto& word : heldNoteBits)
        word.store (0, std::memory_order_relaxed);
}
} // namespace vornith::engine
