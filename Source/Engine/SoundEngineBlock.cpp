/*
 * Carries one audio block from request to output: it takes up requests left in atomics, settles
 * MIDI, tempo and modulation, renders the voices, then sends both channels through the effects and
 * the master chain. The stages are joined by shared members such as combinedMidi, hostTempoBpm and
 * sampleClock, so a stage moved earlier reads the previous block's state. At the end the held
 * keys, tail length and peaks are left behind for readers outside the block.
 */
#include "Engine/SoundEngine.h"

#include <cmath>

// The audio road of one block: the order of work lives here; the work itself
// lives in the files named after each concern.

namespace vornith::engine
{
void SoundEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                const HostTransport& transport)
{
    juce::ScopedNoDenormals noDenormals;

    if (! buffer.hasBeenCleared())
        buffer.clear();

    const int n = buffer.getNumSamples();
    // A refused block stays silent and loses its MIDI, but sampleClock stands still and pending
    // requests wait for the next accepted block. The buffer is still marked as cleared, so the
    // meters get zero.
    if (! prepared || buffer.getNumChannels() < 2 || n < 1 || n > maximumBlockSamples)
    {
        midi.clear();
        publishOutputMeters (buffer);
        return;
    }

    consumeRuntimeResetOrRackOrder();
    handOverLightCpuRequest();
    adoptSampleBundles();
    updateEffectRouting (n);
    observeHostTempo (transport);
    polyGlide.updatePolyGlideLatch();

    // Must read the host's buffer before prepareCombinedMidi, which empties it.
    macroMidi.consumeMacroMidi (midi);
    prepareCombinedMidi (midi);
    runPhraseEngine (n);
    // Sets arpFreeRateHz, which runArpeggiator reads next. The LFO note-ons are scheduled after
    // the arpeggiator so that they follow the notes it leaves in combinedMidi.
    updateMatrixAndLfoParameters();
    runArpeggiator (n);
    scheduleLfoNoteOns (n);
    lfoEngine.advance ((std::size_t) n);

    blockStartSample = sampleClock;
    sampleClock += (std::uint64_t) n;

    // The cursor is taken only once combinedMidi has its final content. Events up to sample 0
    // count before the parameters are evaluated; the call after rendering takes whatever is left
    // up to sample n.
    modulationMidiCursor = combinedMidi.cbegin();
    consumeModulationMidi (0);
    updateRuntimeParameters (false);
    currentBlockSize = n;

    renderVoicesByMode (buffer, n);
    consumeModulationMidi (n);
    publishHeldNoteState();
    publishOneShotPlayheads();
    retireOneShotAudioSources();

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    processRoutedEffects (left, right, n);
    const auto output = masterChain.process (left, right, n);

    publishTailLength();
    outputScope.push (left, right, (std::size_t) n);
    if (output.passedAsItIs)
        meters.publish (output.peaks[0], output.peaks[1]);
    else
        publishOutputMeters (buffer);
}

void SoundEngine::consumeRuntimeResetOrRackOrder() noexcept
{
    // The exchange leaves -1 behind, so one request resets once. Zero is a real wheel value and
    // cannot mean "none"; 64 arrives as about 0.504.
    const int pending = pendingRuntimeReset.exchange (-1, std::memory_order_acq_rel);
    if (pending >= 0)
        resetRuntime (runtimeSeed, (float) pending / 127.0f);
    else
        adoptRackOrder();
}

void SoundEngine::handOverLightCpuRequest() noexcept
{
    const int requested = lightCpuRequested.load (std::memory_order_acquire) ? 1 : 0;
    if (requested == lightCpuApplied.load (std::memory_order_relaxed))
        return;

    // A busy voice switches at its next idle point, so the request is sent
    // again every block until every voice has confirmed it.
    bool allSwitched = true;
    for (auto& voice : voices)
    {
        voice.requestLightCpuMode (requested != 0);
        allSwitched = allSwitched && (voice.isLightCpuMode() == (requested != 0));
    }
    // -1 equals neither 0 nor 1, so the early return above cannot be taken while a voice is still
    // to switch.
    lightCpuApplied.store (allSwitched ? requested : -1, std::memory_order_release);
}

void SoundEngine::observeHostTempo (const HostTransport& transport) noexcept
{
    double reportedBpm = 0.0;
    double position = 0.0;
    bool playing = false;

    if (transport.hasBpm)
    {
        reportedBpm = transport.bpm;
        for (auto& rack : racks)
            rack.observeHostBpm (transport.bpm);
    }
    if (transport.hasPosition)
    {
        position = transport.ppqPosition;
        playing = transport.playing;
    }

    // Only hostTempoBpm is bounded. With 500 reported it becomes 120, while the LFO engine and the
    // racks still receive 500, or 0 when the host gives no tempo.
    hostTempoBpm = (std::isfinite (reportedBpm) && reportedBpm >= 20.0 && reportedBpm <= 400.0) ? reportedBpm : 120.0;
    lfoEngine.setTransport (reportedBpm, position, playing);
    for (auto& rack : racks)
        rack.setTransport (reportedBpm, position, playing);
}

void SoundEngine::publishHeldNoteState() noexcept
{
    std::array<std::uint32_t, 4> bits {};
    const auto mark = [&bits] (int note) noexcept
    {
        // Four words hold 128 keys: note 60 is bit 28 of word 1. isNoteHeld reads the same layout.
        if (note >= 0 && note < 128)
            bits[(size_t) (note >> 5)] |= 1u << (note & 31);
    };

    // While the old path fades out, the new scheduler already follows the
    // keys, so the keyboard shows what the player is holding for it.
    const auto shownMode = modeTransition.phase == 1 ? modeTransition.target : currentVoiceMode;

    if (shownMode == VoiceMode::poly)
    {
        for (std::size_t slot = 0; slot < vornith::model::MidiVoiceScheduler::numSlots; ++slot)
        {
            const auto snapshot = polyScheduler.getVoiceSnapshot (slot);
            if (snapshot.state == 1)
                mark (snapshot.note);
        }
    }
    else
    {
        // Every key down on any channel, not only the one sounding: MONO keeps
        // the others waiting and plays them again when the newest is let go.
        for (std::size_t index = 0; index < vornith::model::MonoVoiceScheduler::numRecords; ++index)
            if (monoScheduler.records[index].keyDownCount > 0)
                mark (vornith::model::MonoVoiceScheduler::recordNote (index));
    }

    for (std::size_t w = 0; w < 4; ++w)
        heldNoteBits[w].store (bits[w], std::memory_order_relaxed);
}

bool SoundEngine::isNoteHeld (std::uint8_t note) const noexcept
{
    // Note 128 would index word 4, one past the last.
    if (note > 127)
        return false;
    return ((heldNoteBits[note >> 5].load (std::memory_order_relaxed) >> (note & 31)) & 1u) != 0;
}

void SoundEngine::publishTailLength() noexcept
{
    double longest = 0.0;
    for (const auto& rack : racks)
        longest = std::max (longest, rack.tailSeconds());
    tailSeconds.store (longest, std::memory_order_relaxed);
}

void SoundEngine::publishOutputMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    // A buffer still marked as cleared counts as silence without being scanned.
    const bool readable = n > 0 && ! buffer.hasBeenCleared();
    const float peakLeft = readable && buffer.getNumChannels() >= 1 ? buffer.getMagnitude (0, 0, n) : 0.0f;
    const float peakRight = readable && buffer.getNumChannels() >= 2 ? buffer.getMagnitude (1, 0, n) : 0.0f;
    meters.publish (peakLeft, peakRight);
}
} // namespace vornith::engine
