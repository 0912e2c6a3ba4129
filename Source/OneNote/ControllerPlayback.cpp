/*
 * Turns held keys into a looping phrase on MIDI channels 1 to 3, one per part, replacing each
 * block's MIDI. While active, process takes any newly published phrase, then alternates between
 * rendering phrase events up to an incoming message and handling that message, so both share one
 * timeline. The most recently pressed held key sets the root; a new root moves what sounds, and
 * releasing the last key silences it. The sounding and sustained tables, indexed by pitch relative
 * to the root plus 60, must match what was sent, since flush and moveToRoot work from them.
 */
#include "OneNote/Controller.h"

#include "Midi/AppendOrderedEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::onenote
{
namespace
{
constexpr int outputByteLimit = Controller::outputReserveBytes - 8;   // room for one more event's header
constexpr int sustainController = 64;
constexpr int allNotesOffController = 123;
constexpr int allSoundOffController = 120;
constexpr int centreBend = 8192;

bool isMidiNote (int note) noexcept
{
    return note >= 0 && note <= 127;
}
} // namespace

//==============================================================================
void Controller::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0;
    output.ensureSize ((size_t) outputReserveBytes);
    reset();
}

void Controller::reset() noexcept
{
    output.clear();
    clearHeld();
    clearSoundingTables();
    hostSustain = 0;
    bendChannel = 0;
    bendCount = 0;
    tickPosition = tickCompensation = 0.0L;
    eventCursor = 0;
    loopCount = 0;
    pressCounter = 0;
    pendingReset.store (false);
    active = false;
    rootSelected = false;
    rootHeldValue.store (false, std::memory_order_relaxed);
    // With this value, and active already false, the next acquire takes the published phrase again
    // and an enabled one counts as changed, so it starts anew.
    lastSequence = ~std::uint64_t {};
}

void Controller::clearHeld() noexcept
{
    for (auto& channel : held)
        channel.fill (Held {});
}

void Controller::clearSoundingTables() noexcept
{
    for (int p = 0; p < 3; ++p)
    {
        soundingVelocity[(size_t) p].fill (0);
        soundingCount[(size_t) p].fill (0);
        sustainedVelocity[(size_t) p].fill (0);
        sustainedCount[(size_t) p].fill (0);
    }
    partSustain.fill (0);
}

//==============================================================================
bool Controller::appendBytes (const juce::uint8* bytes, int numBytes, int sample) noexcept
{
    // Reaching the event or byte limit sets overflow, which stops render and makes process replace
    // the whole block. The message that did not fit is dropped, not shortened.
    if (appended > maxBlockEvents - 1 || numBytes + (int) output.data.size() > outputByteLimit)
    {
        overflow = true;
        return false;
    }
    vornith::midi::appendOrderedEvent (output, bytes, numBytes, sample, lastSample);
    ++appended;
    return true;
}

bool Controller::append (const juce::MidiMessage& message, int sample) noexcept
{
    return appendBytes (message.getRawData(), message.getRawDataSize(), sample);
}

void Controller::appendNote (int channel, int note, int velocity, int sample) noexcept
{
    // Wide phrases on extreme roots may reach past the MIDI note range; such notes are left
    // out rather than folded onto some other note.
    if (! isMidiNote (note))
        return;
    if (velocity > 0)
        append (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), sample);
    else
        append (juce::MidiMessage::noteOff (channel, note), sample);
}

void Controller::appendAuthoredBend (int channel, int value, int sample) noexcept
{
    // With collectBends set, bends go to a separate list with their sample and channel instead of
    // into the block's MIDI. A full list raises overflow as well.
    if (! collectBends)
    {
        append (juce::MidiMessage::pitchWheel (channel, value), sample);
        return;
    }
    if (bendCount >= maxBends)
    {
        overflow = true;
        return;
    }
    bends[(size_t) bendCount++] = AuthoredBend { sample, channel, value };
}

//==============================================================================
void Controller::process (juce::MidiBuffer& midi, int numSamples, double bpm) noexcept
{
    // The range check keeps ticksPerSample above zero, as render divides by it.
    tempo = (std::isfinite (bpm) && bpm >= 20.0 && bpm <= 400.0) ? bpm : 120.0;
    blockTempoValue.store (tempo, std::memory_order_relaxed);

    output.clear();
    lastSample = std::numeric_limits<int>::min();
    appended = 0;
    overflow = false;
    bendCount = 0;

    if (pendingReset.exchange (false))
    {
        if (collectBends)
            for (int c = 1; c <= 3; ++c)
                appendAuthoredBend (c, centreBend, 0);
        else if (bendChannel != 0)
            append (juce::MidiMessage::pitchWheel (bendChannel, centreBend), 0);
        bendChannel = 0;
    }

    // Has to come before the enabled check, since it may replace current. On a change it also
    // flushes an active old phrase at sample 0.
    const bool changed = acquire();
    if (! current.enabled && ! active)
    {
        playingIndex = current.index;
        return;   // One Note is off: the block's MIDI stays exactly as it came
    }
    handleTransition (changed);

    // 960 ticks make a quarter note: at 120 bpm and 48000 Hz this is 0.04 ticks per sample, or 25
    // samples per tick.
    const long double ticksPerSample = (long double) tempo * 960.0L / ((long double) sampleRate * 60.0L);
    const int lastPosition = std::max (numSamples, 1) - 1;
    int previous = 0;
    for (const auto metadata : midi)
    {
        const int t = std::clamp (metadata.samplePosition, 0, lastPosition);
        if (active)
            render (previous, t, ticksPerSample);
        handleIncoming (metadata, t);
        previous = t;
    }
    if (active)
        render (previous, numSamples, ticksPerSample);

    if (overflow)
        endBlockAfterOverflow();

    // The finished output takes the place of the incoming messages, so whatever handleIncoming did
    // not append is gone from the block, such as the keys that chose the root.
    output.swapWith (midi);
}

void Controller::handleTransition (bool changed) noexcept
{
    if (! changed)
        return;

    if (current.enabled && ! active)
    {
        // Keys held before One Note took over are forgotten; the instrument lets go of them.
        for (int c = 1; c <= 16; ++c)
            append (juce::MidiMessage::controllerEvent (c, allNotesOffController, 0), 0);
        clearHeld();
        rootSelected = false;
    }
    else if (! current.enabled && active)
    {
        // The instrument takes over the keys still held.
        for (int c = 0; c < 16; ++c)
            for (int n = 0; n < 128; ++n)
                if (held[(size_t) c][(size_t) n].count != 0)
                    append (juce::MidiMessage::noteOn (c + 1, n, (juce::uint8) 100), 0);
        clearHeld();
        rootSelected = false;
        rootHeldValue.store (false, std::memory_order_relaxed);
    }
    // Comes last because it overwrites active, which the branches above compare with the new
    // setting.
    restartPhrase();
}

void Controller::restartPhrase() noexcept
{
    playingIndex = current.index;
    active = current.enabled;
    tickPosition = tickCompensation = 0.0L;
    eventCursor = 0;
    loopCount = 0;
    // When one enabled phrase replaces another, rootSelected and the held keys survive, so the new
    // phrase starts at once with its root fitted anew. After a takeover no key counts as held and
    // the phrase waits for a press.
    if (active)
        selectRoot (0);
}

void Controller::handleIncoming (const juce::MidiMessageMetadata& metadata, int t) noexcept
{
    const auto* bytes = metadata.data;
    const int size = metadata.numBytes;

    if (! active || size < 1)
    {
        appendBytes (bytes, size, t);
        return;
    }

    const int status = bytes[0] & 0xF0;
    const int channel = (bytes[0] & 0x0F) + 1;
    // Two-byte messages such as program change fail this test and pass through unchanged at the
    // end.
    const bool channelVoice = bytes[0] >= 0x80 && bytes[0] <= 0xEF && size >= 3;

    if (channelVoice && status == 0x90 && bytes[2] > 0)
    {
        auto& cell = held[(size_t) channel - 1][(size_t) (bytes[1] & 0x7F)];
        // Counts presses per channel and key, so a key struck twice needs two releases; the count
        // stops at 65535 instead of wrapping to 0.
        if (cell.count != 65535)
            ++cell.count;
        cell.stamp = ++pressCounter;
        selectRoot (t);
        return;
    }
    // A note-on reaching this point has velocity 0 and counts as a release. A release without a
    // press leaves the count at 0.
    if (channelVoice && (status == 0x80 || status == 0x90))
    {
        auto& cell = held[(size_t) channel - 1][(size_t) (bytes[1] & 0x7F)];
        if (cell.count > 0)
            --cell.count;
        selectRoot (t);
        return;
    }

    const int controller = (channelVoice && status == 0xB0) ? bytes[1] : -1;
    if (controller == allNotesOffController || controller == allSoundOffController)
    {
        flush (t);
        clearHeld();
        rootSelected = false;
        rootHeldValue.store (false, std::memory_order_relaxed);
        appendBytes (bytes, size, t);
        return;
    }

    const bool pitchWheel = channelVoice && status == 0xE0;
    if (pitchWheel || controller == 1 || controller == 11 || controller == sustainController)
    {
        // Performance gestures reach all three parts.
        if (controller == sustainController)
            hostSustain = bytes[2];
        for (int p = 0; p < 3; ++p)
        {
            juce::uint8 copy[3] { (juce::uint8) ((bytes[0] & 0xF0) | p), bytes[1], bytes[2] };
            if (controller == sustainController)
            {
                // The higher of the part's own pedal and the host's wins: if the host lifts to 0
                // while the phrase holds 127, 127 goes out and the notes keep ringing.
                const int v = std::max (partSustain[(size_t) p], hostSustain);
                copy[2] = (juce::uint8) v;
                // With the pedal up nothing rings under it any more, so moveToRoot must not strike
                // those notes again.
                if (v <= 63)
                {
                    sustainedVelocity[(size_t) p].fill (0);
                    sustainedCount[(size_t) p].fill (0);
                }
            }
            appendBytes (copy, 3, t);
        }
        return;
    }

    appendBytes (bytes, size, t);
}

void Controller::endBlockAfterOverflow() noexcept
{
    // The overflowed block is thrown away whole, since a partial stream could lack note-offs and
    // leave notes hanging. The held keys are forgotten too, so the phrase stays silent until a new
    // press, which starts it from the top.
    bendCount = 0;
    for (int c = 1; c <= 3; ++c)
        appendAuthoredBend (c, centreBend, 0);
    bendChannel = 0;

    output.clear();
    // Added straight to the buffer, as append would still count the dropped events against the
    // limit.
    for (int c = 1; c <= 16; ++c)
        output.addEvent (juce::MidiMessage::controllerEvent (c, allSoundOffController, 0), 0);

    clearHeld();
    clearSoundingTables();
    hostSustain = 0;
    rootSelected = false;
    rootHeldValue.store (false, std::memory_order_relaxed);
}

//==============================================================================
void Controller::selectRoot (int sample) noexcept
{
    // Finds the newest held key by its stamp. Releasing it falls back to the next newest key still
    // down; releasing an older one leaves the root alone, since the choice is the same.
    int key = -1;
    std::uint64_t newest = 0;
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
        {
            const auto& cell = held[(size_t) c][(size_t) n];
            if (cell.count > 0 && (key < 0 || cell.stamp > newest))
            {
                key = n;
                newest = cell.stamp;
            }
        }

    if (key < 0)
    {
        if (rootSelected)
            flush (sample);
        rootSelected = false;
        rootHeldValue.store (false, std::memory_order_relaxed);
        return;
    }

    heldKeyValue.store (key, std::memory_order_relaxed);
    // In performance mode the key itself moves the phrase; otherwise just its octave counts. With
    // key 64 and a tonic offset of 7, the base is 71 or 60 + 7 = 67.
    const int tonicOffset = (current.resolvedKey - 1) / 2;
    const int base = current.performance ? key + tonicOffset
                                         : std::clamp ((key / 12) * 12 + tonicOffset, 0, 127);
    const int root = fit (current, base);

    if (! rootSelected)
    {
        // A fresh press starts the phrase from its beginning.
        tickPosition = tickCompensation = 0.0L;
        loopCount = 0;
        eventCursor = 0;
        clearSoundingTables();
    }
    else if (root != outputRoot)
    {
        moveToRoot (root, sample);
    }

    outputRoot = root;
    rootSelected = true;
    playedRootValue.store (std::clamp (root, 0, 127), std::memory_order_relaxed);
    rootHeldValue.store (true, std::memory_order_relaxed);
}

void Controller::moveToRoot (int root, int sample) noexcept
{
    // The phrase goes on from where it is at the new root: what sounds is struck again there,
    // and what the pedal holds is struck and released so it keeps ringing under the pedal.
    const auto savedSoundingVelocity = soundingVelocity;
    const auto savedSoundingCount = soundingCount;
    const auto savedSustainedVelocity = sustainedVelocity;
    const auto savedSustainedCount = sustainedCount;
    const auto savedPartSustain = partSustain;

    // Must run while outputRoot is still the old root, as the note-offs are computed from it. It
    // also clears the tables, hence the copies taken above.
    flush (sample);
    outputRoot = root;
    sustainedVelocity = savedSustainedVelocity;
    sustainedCount = savedSustainedCount;
    partSustain = savedPartSustain;

    for (int p = 0; p < 3 && ! overflow; ++p)
    {
        const int channel = p + 1;
        const int pedal = std::max (hostSustain, partSustain[(size_t) p]);
        // The pedal has to be down before the notes below are struck and released, or they would
        // stop at once.
        if (pedal > 63)
            append (juce::MidiMessage::controllerEvent (channel, sustainController, pedal), sample);
        for (int i = 0; i < 128 && ! overflow; ++i)
        {
            const int note = root + i - 60;
            for (int n = savedSustainedCount[(size_t) p][(size_t) i]; n > 0 && ! overflow; --n)
            {
                appendNote (channel, note, savedSustainedVelocity[(size_t) p][(size_t) i], sample);
                appendNote (channel, note, 0, sample);
            }
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 128; ++i)
        {
            const int velocity = savedSoundingVelocity[(size_t) p][(size_t) i];
            if (velocity <= 0)
                continue;
            for (int n = savedSoundingCount[(size_t) p][(size_t) i]; n > 0 && ! overflow; --n)
                appendNote (p + 1, root + i - 60, velocity, sample);
            soundingVelocity[(size_t) p][(size_t) i] = savedSoundingVelocity[(size_t) p][(size_t) i];
            soundingCount[(size_t) p][(size_t) i] = savedSoundingCount[(size_t) p][(size_t) i];
        }
}

//==============================================================================
void Controller::render (int from, int to, long double ticksPerSample) noexcept
{
    // Without a selected root the position stands still. The size checks matter as well: with a
    // loop of zero ticks, absolute would stop growing and the loop below might never end.
    if (to <= from || ! rootSelected || overflow || current.eventCount < 1
        || current.eventCount > maxPreparedEvents || current.loopTicks < 1)
        return;

    // Compensated summation: the rounding error of each addition is kept in tickCompensation and
    // taken off the next step, so the position does not drift over long play.
    const long double y = ticksPerSample * (long double) (to - from) - tickCompensation;
    const long double end = tickPosition + y;
    tickCompensation = (end - tickPosition) - y;

    while (! overflow)
    {
        const auto& event = current.events[eventCursor];
        // The position keeps growing across loops, so an event's time includes the passes already
        // made: in a loop of 15360 ticks, tick 480 on the third pass lies at 31200.
        const long double absolute = (long double) loopCount * (long double) current.loopTicks + (long double) event.tick;
        if (absolute >= end - 1e-8L)
            break;

        // Rounds up to the first sample at or after the event; at 0.04 ticks per sample, an event
        // one tick ahead lands 25 samples later. The small tolerance keeps rounding noise from
        // pushing it to 26.
        const long double offset = std::ceil ((absolute - tickPosition) / ticksPerSample - 1e-8L);
        const int sample = offset < 0 ? from : (int) std::min ((long double) (to - 1), (long double) from + offset);
        emitEvent (event, sample);

        if (++eventCursor >= current.eventCount)
        {
            eventCursor = 0;
            ++loopCount;
        }
    }

    tickPosition = end;
}

void Controller::emitEvent (const Event& e, int sample) noexcept
{
    if (e.part < 0 || e.part > 2 || e.pitch < -60 || e.pitch > 67)
        return;   // compilation never produces these; the tables below could not hold them

    const auto p = (size_t) e.part;
    const auto i = (size_t) (e.pitch + 60);
    const int channel = e.part + 1;
    const bool isMuted = current.mute[p];

    if (e.kind < 0 && e.value > 0)
    {
        const int note = e.pitch + outputRoot;
        // A note left out here is not counted in the tables, so its note-off below is ignored too.
        if (isMuted || ! isMidiNote (note))
            return;
        appendNote (channel, note, std::min (e.value, 127), sample);
        soundingVelocity[p][i] = (std::uint8_t) std::min (e.value, 127);
        if (soundingCount[p][i] != 65535)
            ++soundingCount[p][i];
    }
    else if (e.kind < 0)
    {
        if (soundingCount[p][i] == 0)
            return;
        appendNote (channel, e.pitch + outputRoot, 0, sample);
        // Notes released under the pedal still ring; recording them lets moveToRoot carry them to
        // a new root.
        if (std::max (partSustain[p], hostSustain) >= 64)
        {
            if (sustainedCount[p][i] != 65535)
                ++sustainedCount[p][i];
            sustainedVelocity[p][i] = soundingVelocity[p][i];
        }
        if (--soundingCount[p][i] == 0)
            soundingVelocity[p][i] = 0;
    }
    else if (e.kind == sustainController)
    {
        partSustain[p] = e.value;
        if (std::max (e.value, hostSustain) <= 63)
        {
            sustainedVelocity[p].fill (0);
            sustainedCount[p].fill (0);
        }
        if (! isMuted)
            append (juce::MidiMessage::controllerEvent (channel, sustainController,
                                                        std::clamp (std::max (hostSustain, e.value), 0, 127)),
                    sample);
    }
    else if (e.kind == 128)
    {
        if (isMuted)
            return;
        appendAuthoredBend (channel, std::clamp (e.value, 0, 16383), sample);
        bendChannel = e.value == centreBend ? 0 : channel;
    }
    else if (! isMuted && e.kind < 128)
    {
        append (juce::MidiMessage::controllerEvent (channel, e.kind, std::clamp (e.value, 0, 127)), sample);
    }
}

void Controller::flush (int sample) noexcept
{
    if (bendChannel != 0)
    {
        appendAuthoredBend (bendChannel, centreBend, sample);
        bendChannel = 0;
    }

    for (int p = 0; p < 3; ++p)
    {
        const int channel = p + 1;
        // The pedal goes up before the note-offs, or the notes would go on ringing. The host's own
        // pedal is put back below, since the host still holds it.
        if (hostSustain > 63 || partSustain[(size_t) p] > 63)
            append (juce::MidiMessage::controllerEvent (channel, sustainController, 0), sample);
        for (int i = 0; i < 128; ++i)
            if (soundingVelocity[(size_t) p][(size_t) i] != 0)
                appendNote (channel, i + outputRoot - 60, 0, sample);
        append (juce::MidiMessage::controllerEvent (channel, allNotesOffController, 0), sample);
        if (hostSustain > 63)
            append (juce::MidiMessage::controllerEvent (channel, sustainController, hostSustain), sample);
    }
    clearSoundingTables();
}
} // namespace vornith::onenote
