/*
 * Renders the voices and applies note events between the stretches of sound. A segment function
 * copies its share of the block's MIDI, runs the poly or mono scheduler over it and walks the
 * resulting trace, rendering up to each event before handling it. Rendering fills the output and
 * the effect groups' scratch buffers, then applies the voice-count gain and an optional gate.
 * Events stamped at the block's very end belong to no segment and are left to
 * processBoundaryEvents. The handlers and the renderer share the per-voice note records, which say
 * who is sounding and on which channel.
 */
#include "Engine/SoundEngine.h"

#include "Engine/MidiAppend.h"

#include <cmath>
#include <limits>

// The voices never see MIDI: the active scheduler turns a stretch of MIDI into
// time-stamped events, and the voices render up to each event's sample before
// it is applied, so every note starts and stops on its exact sample.

namespace vornith::engine
{
namespace
{
using vornith::model::MonoTraceKind;
using vornith::model::TraceKind;

// Picks the messages that must not be lost, since dropping one could leave a note hanging:
// note-off, note-on with velocity 0, all sound off (120), all notes off (123) and the sustain
// pedal (64) moving below 64.
bool releasesSound (const juce::uint8* data, int length) noexcept
{
    const int status = data[0] & 0xF0;
    if (status == 0x80)
        return true;
    if (length < 3)
        return false;
    if (status == 0x90)
        return (data[2] & 0x7F) == 0;
    if (status == 0xB0)
    {
        const int controller = data[1] & 0x7F;
        return controller == 120 || controller == 123 || (controller == 64 && (data[2] & 0x40) == 0);
    }
    return false;
}

// Ignores rounding differences, so an unchanged voice count does not restart the gain ramp. Values
// that are not finite are compared directly, because infinity minus infinity is NaN. Only stored
// is made absolute; fresh is expected to be positive, as it is from updateVoiceCountTarget.
bool sameGain (float stored, float fresh) noexcept
{
    if (! std::isfinite (stored) || ! std::isfinite (fresh))
        return stored == fresh;
    const float difference = std::abs (stored - fresh);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::max (std::abs (stored), fresh) * std::numeric_limits<float>::epsilon();
}
} // namespace

//==============================================================================
void SoundEngine::prepareSegmentMidi (int start, int end, bool includeEnd) noexcept
{
    // Positions in segmentMidi count from the segment's start, and the end sample belongs to the
    // next segment unless includeEnd is set. For segments 0 to 64 and 64 to 128, an event at 64
    // appears only in the second, at position 0.
    segmentMidi.clear();
    int lastPosition = std::numeric_limits<int>::min();
    for (const auto event : combinedMidi)
    {
        if (event.data == nullptr || event.numBytes <= 0)
            continue;
        const int status = event.data[0];
        // Program change and channel pressure carry one data byte, the other channel messages two.
        // Anything shorter is dropped, as the bytes are read without another check.
        const int length = (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
        if (event.numBytes < length)
            continue;

        int p = event.samplePosition;
        // A position equal to the block size still counts as inside, because processBoundaryEvents
        // collects it.
        if (p < 0 || p > currentBlockSize)
        {
            // Out of the block: only what releases sound survives, at the edge.
            if (! releasesSound (event.data, length))
                continue;
            // In a block of 512, a note-off stamped 600 moves to 512 and one stamped -5 moves to
            // 0.
            p = p < 0 ? 0 : currentBlockSize;
        }

        if (p >= start && p <= end && (p != end || includeEnd))
            appendInTimeOrder (segmentMidi, event.data, length, p - start, lastPosition);
    }
}

//==============================================================================
namespace
{
/** Runs one scheduler over a segment and renders the voices up to each event it
    stamps, applying the event there; both voice modes walk their trace this way. */
template <typename Scheduler, typename RenderUpTo, typename ApplyEvent>
void renderAgainstTrace (Scheduler& scheduler, juce::MidiBuffer& midi, int length,
                         RenderUpTo&& renderUpTo, ApplyEvent&& applyEvent) noexcept
{
    scheduler.clearTrace();
    // Taken before processBlock can move the clock on: event times are absolute, and the offsets
    // below are measured from the segment's start.
    const auto clock = scheduler.clock;
    scheduler.processBlock (length, midi);

    int done = 0;
    // Capped at the array's size, so a larger count cannot lead the loop past its end.
    const auto count = std::min<std::uint64_t> (scheduler.traceCount, scheduler.trace.size());
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto& event = scheduler.trace[(size_t) i];
        // With the clock at 48000 and a length of 256, an event at 48100 gets offset 100. Earlier
        // events are tested first because the unsigned subtraction would wrap; later ones are held
        // at the segment's end.
        const int offset = event.sampleTime < clock ? 0 : (int) std::min<std::uint64_t> (event.sampleTime - clock, (std::uint64_t) length);
        // Events on the same sample are applied one after another with no rendering in between.
        if (offset > done)
        {
            renderUpTo (done, offset);
            done = offset;
        }
        applyEvent (event, offset);
    }
    // Renders what follows the last event, or the whole segment when the trace is empty.
    if (done < length)
        renderUpTo (done, length);
}
} // namespace

void SoundEngine::processPolySegment (juce::AudioBuffer<float>& buffer, int start, int length,
                                                const float* gate) noexcept
{
    prepareSegmentMidi (start, start + length, false);
    renderAgainstTrace (
        polyScheduler, segmentMidi, length,
        [&] (int from, int to) { renderGatedSegment (buffer, start + from, to - from, gate != nullptr ? gate + from : nullptr); },
        [&] (const auto& event, int offset)
        {
            const auto traceCount = (std::size_t) std::min<std::uint64_t> (polyScheduler.traceCount, polyScheduler.trace.size());
            // The glide state sees the whole trace and this event's index, worked out from its
            // address in the array. It has to come before applyTraceEvent, because startPolyNote
            // asks for the glide origin.
            polyGlide.preparePolyGlideEventGroup (polyScheduler.trace.data(), traceCount, (unsigned long) (&event - polyScheduler.trace.data()));
            applyTraceEvent (event, (unsigned long) (start + offset));
        });
}

void SoundEngine::processMonoSegment (juce::AudioBuffer<float>& buffer, int start, int length,
                                                const float* gate) noexcept
{
    prepareSegmentMidi (start, start + length, false);
    renderAgainstTrace (
        monoScheduler, segmentMidi, length,
        [&] (int from, int to) { renderGatedSegment (buffer, start + from, to - from, gate != nullptr ? gate + from : nullptr); },
        [&] (const auto& event, int offset) { applyMonoTraceEvent (event, (unsigned long) (start + offset)); });
}

//==============================================================================
void SoundEngine::renderSegment (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    renderGatedSegment (buffer, start, length, nullptr);
}

void SoundEngine::updateVoiceCountTarget() noexcept
{
    int active = 0;
    for (const bool a : voiceNoteActive)
        active += a ? 1 : 0;
    // One over the square root of the voice count, which evens out the level of unrelated signals:
    // 4 voices give 0.5. No voices give 1, which also avoids a division by zero.
    const float fresh = active == 0 ? 1.0f : 1.0f / std::sqrt ((float) active);
    if (sameGain (voiceCountGain.target, fresh))
        return;

    if (voiceCountGain.rampLength > 0)
    {
        voiceCountGain.target = fresh;
        voiceCountGain.remaining = voiceCountGain.rampLength;
        // The ramp starts from the gain reached so far, so a change in the middle of a ramp causes
        // no jump. From 1 to 0.5 over 240 samples the step is about -0.0021.
        voiceCountGain.step = (fresh - voiceCountGain.current) / (float) voiceCountGain.rampLength;
    }
    else
    {
        // Without a ramp length the gain jumps to its target, as the step could not be divided
        // out.
        voiceCountGain.current = voiceCountGain.target = fresh;
        voiceCountGain.remaining = 0;
    }
}

void SoundEngine::renderVoicesIntoGroups (juce::AudioBuffer<float>& buffer, int position, int chunk) noexcept
{
    float* left = buffer.getWritePointer (0) + position;
    float* right = buffer.getWritePointer (1) + position;
    if (effectRouting.effectGroupCount <= 1)
    {
        // With a single group the voices write straight into the output and the scratch buffers
        // are not needed.
        vornith::dsp::ZedudeZ1Voice::renderBatch (voices.data(), voices.size(), left, right, (std::size_t) chunk);
        return;
    }

    std::array<float*, 3> lefts { left, nullptr, nullptr };
    std::array<float*, 3> rights { right, nullptr, nullptr };
    for (std::uint64_t g = 1; g < effectRouting.effectGroupCount; ++g)
    {
        // Scratch buffers use the same sample positions as the output, so processRoutedEffects can
        // add them sample by sample. Entries beyond the group count stay null.
        lefts[(size_t) g] = groupScratch[(size_t) g - 1].getWritePointer (0) + position;
        rights[(size_t) g] = groupScratch[(size_t) g - 1].getWritePointer (1) + position;
    }
    vornith::dsp::ZedudeZ1Voice::renderEffectGroupsBatch (voices.data(), voices.size(), lefts, rights, (std::size_t) chunk);
}

// Requires that no ramp is running, since it uses the target as the current gain. left and right
// already point at position; the scratch pointers still need it added.
void SoundEngine::applySteadyVoiceCountGain (float* left, float* right, int position, int chunk) noexcept
{
    // Without a gate or a ramp every sample of every group takes the same
    // gain: whole vectors instead of the sample-by-sample steps below.
    const float g = voiceCountGain.target;
    const auto scale = [g, chunk] (float* samples) noexcept
    {
        for (int i = 0; i < chunk; ++i)
            samples[i] *= g;
    };
    scale (left);
    scale (right);
    for (std::uint64_t group = 1; group < effectRouting.effectGroupCount; ++group)
    {
        auto& scratch = groupScratch[(size_t) group - 1];
        scale (scratch.getWritePointer (0) + position);
        scale (scratch.getWritePointer (1) + position);
    }
}

// Renders a stretch in chunks and scales each one before the next. gate may be null; otherwise it
// holds one gain per sample, counted from the segment's start and not from the buffer's.
void SoundEngine::renderGatedSegment (juce::AudioBuffer<float>& buffer, int start, int length,
                                                const float* gate) noexcept
{
    int done = 0;
    while (done < length)
    {
        // While modulation moves, chunks end at the LFO grid and the voices
        // are re-evaluated at each chunk start.
        const int position = start + done;
        // The chunk that comes back may be shorter than the one asked for, so done advances by the
        // returned length.
        const int chunk = beginModulatedChunk (position, std::min (length - done, maxBlockSize));

        updateVoiceCountTarget();
        renderVoicesIntoGroups (buffer, position, chunk);

        // Checked after rendering, where a release can run out. The voice still counted towards
        // this chunk's gain and drops out of the count at the next one.
        for (int v = 0; v < numVoices; ++v)
            if (voices[(size_t) v].isIdle())
                voiceNoteActive[(size_t) v] = false, voiceChannel[(size_t) v] = 0, voiceNoteSerial[(size_t) v] = 0;

        float* left = buffer.getWritePointer (0) + position;
        float* right = buffer.getWritePointer (1) + position;
        const auto groups = effectRouting.effectGroupCount;
        if (gate == nullptr && voiceCountGain.remaining == 0)
        {
            applySteadyVoiceCountGain (left, right, position, chunk);
            done += chunk;
            continue;
        }
        for (int i = 0; i < chunk; ++i)
        {
            float g = voiceCountGain.target;
            if (voiceCountGain.remaining > 0)
            {
                // The last step takes the target itself, so rounding errors from the added steps
                // do not remain.
                if (--voiceCountGain.remaining == 0)
                    voiceCountGain.current = voiceCountGain.target;
                else
                    voiceCountGain.current += voiceCountGain.step;
                g = voiceCountGain.current;
            }

            const float* gateAt = gate != nullptr ? gate + done : nullptr;
            // Tested apart from the product because NaN or infinity times zero gives NaN, not
            // silence.
            const bool silent = gateAt != nullptr && gateAt[i] == 0.0f;
            const float total = gateAt != nullptr ? gateAt[i] * g : g;
            // A closed gate writes true zeros, whatever a voice produced.
            left[i] = silent ? 0.0f : left[i] * total;
            right[i] = silent ? 0.0f : right[i] * total;
            for (std::uint64_t group = 1; group < groups; ++group)
            {
                auto& scratch = groupScratch[(size_t) group - 1];
                float* l = scratch.getWritePointer (0) + position;
                float* r = scratch.getWritePointer (1) + position;
                l[i] = silent ? 0.0f : l[i] * total;
                r[i] = silent ? 0.0f : r[i] * total;
            }
        }
        done += chunk;
    }
}

//==============================================================================
void SoundEngine::processBoundaryEvents (int blockLength) noexcept
{
    // An empty segment that includes its end picks exactly the events stamped blockLength, which
    // no ordinary segment accepts.
    prepareSegmentMidi (blockLength, blockLength, true);

    // During this phase the target mode's scheduler gets the events instead of the current mode's,
    // and its trace is left unread.
    if (modeTransition.phase == 1)
    {
        // The incoming path only learns the keys; nothing it reports sounds yet.
        if (modeTransition.target == VoiceMode::poly)
        {
            polyScheduler.clearTrace();
            polyScheduler.processBlock (0, segmentMidi);
        }
        else
        {
            monoScheduler.clearTrace();
            monoScheduler.processBlock (0, segmentMidi);
        }
        return;
    }

    if (currentVoiceMode == VoiceMode::poly)
    {
        polyScheduler.clearTrace();
        // A length of 0 lets the scheduler take the events without time passing. There is nothing
        // to render between them, so the trace is simply applied in order at the block's end.
        polyScheduler.processBlock (0, segmentMidi);
        const auto count = std::min<std::uint64_t> (polyScheduler.traceCount, polyScheduler.trace.size());
        for (std::uint64_t i = 0; i < count; ++i)
        {
            polyGlide.preparePolyGlideEventGroup (polyScheduler.trace.data(), (std::size_t) count, (unsigned long) i);
            applyTraceEvent (polyScheduler.trace[(size_t) i], (unsigned long) blockLength);
        }
    }
    else
    {
        monoScheduler.clearTrace();
        monoScheduler.processBlock (0, segmentMidi);
        const auto count = std::min<std::uint64_t> (monoScheduler.traceCount, monoScheduler.trace.size());
        for (std::uint64_t i = 0; i < count; ++i)
            applyMonoTraceEvent (monoScheduler.trace[(size_t) i], (unsigned long) blockLength);
    }
}

//==============================================================================
void SoundEngine::applyTraceEvent (const vornith::model::TraceEvent& event, unsigned long blockSample) noexcept
{
    const int v = event.voiceIndex;
    switch (event.kind)
    {
        case TraceKind::StartFree:
        case TraceKind::StartSteal:
            startPolyNote (event, blockSample);
            break;
        case TraceKind::Release:
            // The note's record stays in place during the release, because the voice is still
            // sounding. It is cleared by ReleaseFinished or when renderGatedSegment finds the
            // voice idle.
            if (v <= 7 && voiceNoteActive[(size_t) v])
                voices[(size_t) v].noteOff();
            break;
        case TraceKind::ReleaseFinished:
        case TraceKind::SlotClearedBySoundOff:
            if (v <= 7)
                stopVoice (v);
            break;
        case TraceKind::AllNotesOff:
            // Only the glide memory is cleared here; sounding voices are left alone.
            polyGlide.clearPolyGlideState();
            break;
        case TraceKind::AllSoundOff:
            polyGlide.clearPolyGlideState();
            // Stops only the voices on the event's channel, while the glide memory above is
            // cleared for all of them.
            for (int voice = 0; voice < numVoices; ++voice)
                if (voiceNoteActive[(size_t) voice] && voiceChannel[(size_t) voice] == (int) event.channel)
                    stopVoice (voice);
            break;
        case TraceKind::KeyUpSustained:
        case TraceKind::SustainDown:
        case TraceKind::SustainUp:
        case TraceKind::UnknownNoteOff:
        default:
            break;
    }
}

void SoundEngine::startPolyNote (const vornith::model::TraceEvent& event, unsigned long blockSample) noexcept
{
    const int v = event.voiceIndex;
    // Both values are checked before anything changes, since the voice index goes straight into
    // the per-voice arrays.
    if (v > 7 || event.note > 127)
        return;

    // The channel must be known before the parameters are formed, because a phrase part can bring
    // its own sound.
    noteOneNoteVoiceChannel (v, event.channel);
    const bool glidePrepared = prepareVoiceGlideForNote (v, event.note, event.channel, event.voiceId, event.velocity, blockSample);
    if (! glidePrepared)
        ensureVoiceParameters (v);
    // Looked up before this note is itself recorded as a glide destination further down.
    const auto* glideOrigin = polyGlide.polyGlideOriginFor (v, event.voiceId);
    // Runs after the voice's parameters are in place, because it edits the record the voice
    // currently holds.
    if (! polyGlide.isLatched())
        startNoteWithoutPolyGlide (v);
    // The sample is chosen before the voice starts, so the new note begins with it.
    selectOneShotForNote (v);

    auto& voice = voices[(size_t) v];
    // A steal restarts a voice that is still sounding without a full reset. If the voice has
    // already fallen idle, the note takes the ordinary start below.
    if (event.kind == TraceKind::StartSteal && voiceNoteActive[(size_t) v])
    {
        if (glideOrigin != nullptr)
            voice.setNextNoteGlideOrigin (glideOrigin->frequency);
        voice.stealRestart (voiceSeed (v), event.note, event.velocity, event.voiceId);
    }
    else
    {
        // The reset comes before the glide origin is set, so it cannot wipe the origin meant for
        // this note.
        voice.reset (voiceSeed (v));
        if (glideOrigin != nullptr)
            voice.setNextNoteGlideOrigin (glideOrigin->frequency);
        voice.noteOn (event.note, event.velocity, event.voiceId);
    }

    // Written after the start, because the steal test above needs the previous note's state.
    voiceNoteActive[(size_t) v] = true;
    voiceTraceSerial[(size_t) v] = event.voiceId;
    voiceChannel[(size_t) v] = event.channel;
    voiceNoteSerial[(size_t) v] = event.voiceId;
    if (polyGlide.isLatched())
        polyGlide.recordPolyGlideDestination (event);
    if (! glidePrepared)
        beginVoiceModulationNote (v, event.note, event.channel, event.voiceId);
}

// Cuts the voice at once, without a release, and forgets its note. The index must already be in
// range.
void SoundEngine::stopVoice (int voice) noexcept
{
    ensureVoiceParameters (voice);
    voices[(size_t) voice].reset (voiceSeed (voice));
    resetVoiceBookkeeping (voice);
}

// Plays everything on voice 0. The two kinds that bring a new note prepare glide and parameters
// first; if no glide was prepared, the parameters are brought up to date before the event is
// handled.
void SoundEngine::applyMonoTraceEvent (const vornith::model::MonoTraceEvent& event, unsigned long blockSample) noexcept
{
    const bool starts = event.kind == MonoTraceKind::Start || event.kind == MonoTraceKind::LegatoTransfer;
    // Only the two starting kinds look at this; a release or a stop is carried out whatever note
    // it names.
    const bool valid = event.note <= 127 && event.channel >= 1 && event.channel <= 16;

    bool glidePrepared = false;
    if (starts)
        noteOneNoteVoiceChannel (0, event.channel);
    if (starts && valid)
        glidePrepared = prepareVoiceGlideForNote (0, event.note, event.channel, event.serial, event.velocity, blockSample);
    if (! glidePrepared)
        ensureVoiceParameters (0);

    auto& voice = voices[0];
    switch (event.kind)
    {
        case MonoTraceKind::Start:
            if (! valid)
                break;
            selectOneShotForNote (0);
            // A voice still sounding is retriggered without a reset; a silent one is reset and
            // started afresh.
            if (voiceNoteActive[0] && ! voice.isIdle())
                voice.monoDetachedRetrigger (event.note, event.velocity, event.serial);
            else
            {
                voice.reset (voiceSeed (0));
                voice.noteOn (event.note, event.velocity, event.serial);
            }
            voiceNoteActive[0] = true;
            voiceChannel[0] = event.channel;
            voiceNoteSerial[0] = event.serial;
            if (! glidePrepared)
                beginVoiceModulationNote (0, event.note, event.channel, event.serial);
            break;
        case MonoTraceKind::LegatoTransfer:
            if (! valid)
                break;
            // A legato note takes over the running voice, so no new sample is chosen and the round
            // robin does not step on.
            voice.monoLegatoTransfer (event.note, event.velocity, event.serial);
            voiceNoteActive[0] = true;
            voiceChannel[0] = event.channel;
            voiceNoteSerial[0] = event.serial;
            if (! glidePrepared)
                beginVoiceModulationNote (0, event.note, event.channel, event.serial);
            break;
        case MonoTraceKind::Release:
            if (voiceNoteActive[0])
                voice.noteOff();
            break;
        case MonoTraceKind::TailFinished:
        case MonoTraceKind::ActiveClearedBySoundOff:
        case MonoTraceKind::CounterFailSafeStop:
            // These kinds end the sound immediately. voiceTraceSerial is not cleared because the
            // mono path never sets it.
            voice.reset (voiceSeed (0));
            voiceNoteActive[0] = false;
            voiceChannel[0] = 0;
            voiceNoteSerial[0] = 0;
            break;
        case MonoTraceKind::SustainDown:
        case MonoTraceKind::SustainUp:
        case MonoTraceKind::AllNotesOff:
        case MonoTraceKind::AllSoundOff:
        case MonoTraceKind::UnknownNoteOff:
        default:
            break;
    }
}

// Silences the voices and clears the glide memory but leaves schedulers, racks and round robin as
// they are. With no voice active the gain belongs at 1, so it is set there without a ramp.
void SoundEngine::resetSynthVoicesOnly() noexcept
{
    polyGlide.clearPolyGlideState();
    for (int v = 0; v < numVoices; ++v)
    {
        voices[(size_t) v].reset (voiceSeed (v));
        resetVoiceBookkeeping (v);
    }
    voiceCountGain.current = voiceCountGain.target = 1.0f;
    voiceCountGain.remaining = 0;
}

void SoundEngine::startNoteWithoutPolyGlide (int voice) noexcept
{
    // Poly glide off: the note starts on its own pitch, whatever the voice's
    // glide settings say.
    auto record = voices[(size_t) voice].getParameters();
    // The record is a copy, so only this voice loses its glide times and the base parameters keep
    // theirs.
    record.glideSeconds = 0.0;
    record.oscillatorGlide = { 0.0, 0.0, 0.0 };
    voices[(size_t) voice].setModulatedParameters (record);
}
} // namespace vornith::engine
