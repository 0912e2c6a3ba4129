/*
 * Picks the polyphonic or monophonic renderer for the block and carries the engine through a
 * change between them. renderVoicesByMode is the entry: in phase 0 it hands the block to one of
 * the two stable functions, which run their scheduler and replay its trace between rendered
 * segments. A changed request sets phase 1 (fade-out), performModeHandoffAtZero sets phase 2
 * (fade-in), and finishModeFadeIn returns to 0 or starts over. modeTransition keeps phase, target
 * and fade position between calls, so a fade may span several blocks or end inside one.
 */
#include "Engine/SoundEngine.h"

#include "Engine/MidiAppend.h"

// Switching between POLY and MONO: the two paths keep different note books,
// so the old path fades out while the new scheduler, started empty, already
// follows the MIDI; at the silent point every voice is reset, the keys still
// held from the fade-out start on the new path, and the new path fades in.

namespace vornith::engine
{
SoundEngine::VoiceMode SoundEngine::requestedVoiceMode() const noexcept
{
    return parameterReader->polyRequested() ? VoiceMode::poly : VoiceMode::mono;
}

void SoundEngine::renderVoicesByMode (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const auto requested = requestedVoiceMode();
    // While a fade runs, the request is just noted: the target stays as it was when the fade
    // began, and a later block overwrites an earlier note. Switching away and back during one fade
    // therefore causes no second transition.
    if (modeTransition.phase != 0)
    {
        modeTransition.pending = requested;
        modeTransition.pendingRequest = true;
        processModeTransitionBlock (buffer, n);
        return;
    }

    if (requested != currentVoiceMode)
    {
        startModeTransition (requested);
        // The fade-out begins in the same block that brought the request, hence the second look at
        // phase.
        if (modeTransition.phase != 0)
        {
            processModeTransitionBlock (buffer, n);
            return;
        }
    }

    if (currentVoiceMode == VoiceMode::poly)
        processStablePolyBlock (buffer, n);
    else
        processStableMonoBlock (buffer, n);
}

// Arms the fade-out but leaves currentVoiceMode alone, because the old voices must still sound
// until performModeHandoffAtZero flips it.
void SoundEngine::startModeTransition (VoiceMode mode) noexcept
{
    if (mode == currentVoiceMode)
        return;

    polyGlide.clearPolyGlideState();
    modeTransition.phase = 1;
    modeTransition.target = modeTransition.pending = mode;
    modeTransition.pendingRequest = false;
    modeTransition.position = 0;

    if (mode == VoiceMode::poly)
        polyScheduler.releaseResources();
    else
        monoScheduler.releaseResources();
    for (auto& word : heldNoteBits)
        word.store (0, std::memory_order_relaxed);
}

// Cuts the block into pieces that end at the fade end or the block end, whichever comes first, so
// a piece has one phase and one gate table. With a fade of 480 samples and a block of 512 starting
// at position 0, the first piece is 480 samples of fade-out, then the handoff runs, and the last
// 32 samples are fade-in positions 0 to 31.
void SoundEngine::processModeTransitionBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const auto length = (std::uint32_t) fadeTables.length;
    int b = 0;
    while (b < n)
    {
        if (modeTransition.phase == 1)
        {
            const int m = std::min (n - b, (int) (length - modeTransition.position));
            prepareSegmentMidi (b, b + m, false);
            // The target's scheduler runs here for its note state alone; its trace is not replayed
            // during the fade-out.
            if (modeTransition.target == VoiceMode::poly)
            {
                polyScheduler.clearTrace();
                polyScheduler.processBlock (m, segmentMidi);
            }
            else
            {
                monoScheduler.clearTrace();
                monoScheduler.processBlock (m, segmentMidi);
            }
            renderGatedSegment (buffer, b, m, fadeTables.fadeOut.data() + modeTransition.position);
            modeTransition.position += (std::uint32_t) m;
            if (modeTransition.position == length)
                performModeHandoffAtZero ((unsigned long) (b + m));
            b += m;
        }
        else if (modeTransition.phase == 2)
        {
            const int m = std::min (n - b, (int) (length - modeTransition.position));
            const float* gate = fadeTables.fadeIn.data() + modeTransition.position;
            if (currentVoiceMode == VoiceMode::poly)
                processPolySegment (buffer, b, m, gate);
            else
                processMonoSegment (buffer, b, m, gate);
            modeTransition.position += (std::uint32_t) m;
            b += m;
            if (modeTransition.position == length)
                finishModeFadeIn();
        }
        else
        {
            // Phase 0 in mid-block: the fade-in has just ended with no other change waiting, so
            // the rest runs without a gate. The stable functions would not fit here, as they
            // render from sample 0.
            if (currentVoiceMode == VoiceMode::poly)
                processPolySegment (buffer, b, n - b, nullptr);
            else
                processMonoSegment (buffer, b, n - b, nullptr);
            break;
        }
    }
    processBoundaryEvents (n);
}

void SoundEngine::performModeHandoffAtZero (unsigned long blockSample) noexcept
{
    // pushVoiceParameters skips idle voices and marks their record as pending, so it is delivered
    // now, before a note can start on them.
    for (int v = 0; v < numVoices; ++v)
        ensureVoiceParameters (v);
    resetSynthVoicesOnly();

    if (currentVoiceMode == VoiceMode::poly)
        polyScheduler.releaseResources();
    else
        monoScheduler.releaseResources();
    currentVoiceMode = modeTransition.target;

    if (currentVoiceMode == VoiceMode::poly)
    {
        polyScheduler.discardReleasingVoicesForPromotion();
        for (int v = 0; v < numVoices; ++v)
        {
            const auto slot = polyScheduler.getVoiceSnapshot ((std::size_t) v);
            if (slot.state != vornith::model::SlotState::keyDown && slot.state != vornith::model::SlotState::sustained)
                continue;
            // Runs before noteOn so that settings latched at the start belong to this note. True
            // means it has already called beginVoiceModulationNote; a second call below would
            // advance noteSerialCounter again for the same note.
            const bool glidePrepared = prepareVoiceGlideForNote (v, slot.note, slot.channel, slot.voiceId, slot.velocity, blockSample);
            selectOneShotForNote (v);
            voices[(size_t) v].noteOn (slot.note, slot.velocity, slot.voiceId);
            voiceNoteActive[(size_t) v] = true;
            voiceTraceSerial[(size_t) v] = slot.voiceId;
            voiceChannel[(size_t) v] = slot.channel;
            voiceNoteSerial[(size_t) v] = slot.voiceId;
            polyGlide.seedPolyGlideDestination ((unsigned long) v, slot.note, slot.channel, slot.voiceId, polyScheduler.clock);
            if (! glidePrepared)
                beginVoiceModulationNote (v, slot.note, slot.channel, slot.voiceId);
        }
    }
    else
    {
        monoScheduler.discardReleaseTailForPromotion();
        const auto record = monoScheduler.getActiveRecordSnapshot();
        // Mono restarts at most one note, on voice 0; the other voices stay reset.
        if (record.keyDownCount != 0 || record.sustained)
        {
            const bool glidePrepared = prepareVoiceGlideForNote (0, record.note, record.channel, record.serial, record.velocity, blockSample);
            selectOneShotForNote (0);
            voices[0].noteOn (record.note, record.velocity, record.serial);
            voiceNoteActive[0] = true;
            voiceChannel[0] = record.channel;
            voiceNoteSerial[0] = record.serial;
            if (! glidePrepared)
                beginVoiceModulationNote (0, record.note, record.channel, record.serial);
        }
    }

    modeTransition.phase = 2;
    modeTransition.position = 0;
}

void SoundEngine::finishModeFadeIn() noexcept
{
    // Read before the flag is cleared. If the waiting request differs from the mode just faded in,
    // phase becomes 1 again and the loop in processModeTransitionBlock goes on with a new fade-out
    // in the same block.
    const bool requestWaiting = modeTransition.pendingRequest;
    modeTransition.phase = 0;
    modeTransition.position = 0;
    modeTransition.pendingRequest = false;
    if (requestWaiting && modeTransition.pending != currentVoiceMode)
        startModeTransition (modeTransition.pending);
}

void SoundEngine::processStablePolyBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    polyScheduler.clearTrace();
    // Taken before processBlock, because trace times are absolute and are measured from the start
    // of this block.
    const auto clock = polyScheduler.clock;
    copyEvents (segmentMidi, combinedMidi);
    // Events stamped at or after the block end are the scheduler's to decide:
    // it applies the releasing ones at the block end.
    polyScheduler.processBlock (n, segmentMidi);

    int done = 0;
    // traceCount may exceed the array, so the replay stops at the entries that were stored.
    const auto count = std::min<std::uint64_t> (polyScheduler.traceCount, polyScheduler.trace.size());
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto& event = polyScheduler.trace[(size_t) i];
        // Clamps to 0..n. With clock 1000 and n 256, an event at 1100 gives 100, one at 1300 gives
        // 256, and one at 990 gives 0.
        const int offset = event.sampleTime < clock ? 0 : (int) std::min<std::uint64_t> (event.sampleTime - clock, (std::uint64_t) n);
        // Audio up to the event is rendered with the old voice state first. Events sharing an
        // offset are applied one after another with no rendering between them, and done never
        // moves backwards.
        if (offset > done)
        {
            renderSegment (buffer, done, offset - done);
            done = offset;
        }
        polyGlide.preparePolyGlideEventGroup (polyScheduler.trace.data(), (std::size_t) count, (unsigned long) i);
        applyTraceEvent (event, (unsigned long) offset);
    }
    if (done < n)
        renderSegment (buffer, done, n - done);
}

// Same replay as processStablePolyBlock, but on the mono scheduler and without the glide grouping
// step.
void SoundEngine::processStableMonoBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    monoScheduler.clearTrace();
    const auto clock = monoScheduler.clock;
    copyEvents (segmentMidi, combinedMidi);
    monoScheduler.processBlock (n, segmentMidi);

    int done = 0;
    const auto count = std::min<std::uint64_t> (monoScheduler.traceCount, monoScheduler.trace.size());
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto& event = monoScheduler.trace[(size_t) i];
        const int offset = event.sampleTime < clock ? 0 : (int) std::min<std::uint64_t> (event.sampleTime - clock, (std::uint64_t) n);
        if (offset > done)
        {
            renderSegment (buffer, done, offset - done);
            done = offset;
        }
        applyMonoTraceEvent (event, (unsigned long) offset);
    }
    if (done < n)
        renderSegment (buffer, done, n - done);
}
} // namespace vornith::engine
