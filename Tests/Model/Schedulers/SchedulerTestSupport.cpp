/*
 * Builds MIDI for the scheduler tests, runs a scheduler on it and turns the recorded trace into
 * values that can be compared and printed. The message helpers fill a TimedMessage, makeMidi or
 * appendRaw puts it in a juce::MidiBuffer, and runPoly or runMono plays a list of them in one
 * call. Afterwards polyEvents and monoEvents copy out just the trace fields the tests compare. The
 * schedulers from makePreparedPoly and makePreparedMono have already had prepare called.
 */
#include "SchedulerTestSupport.h"

namespace quarmelo::test
{
using namespace vornith::model;

TimedMessage noteOn (int position, int channel, int note, int velocity)
{
    // Channels count from 1 here and from 0 in the status byte, so channel 3 gives 0x92. Nothing
    // is masked: a channel outside 1 to 16 would spill into the message type bits, and note and
    // velocity must stay in 0 to 127.
    return { position, { (std::uint8_t) (0x90 | (channel - 1)), (std::uint8_t) note, (std::uint8_t) velocity } };
}

TimedMessage noteOff (int position, int channel, int note)
{
    return { position, { (std::uint8_t) (0x80 | (channel - 1)), (std::uint8_t) note, 0 } };
}

TimedMessage controller (int position, int channel, int number, int value)
{
    return { position, { (std::uint8_t) (0xB0 | (channel - 1)), (std::uint8_t) number, (std::uint8_t) value } };
}

TimedMessage pedal (int position, int channel, bool down)
{
    // Controller 64 is the sustain pedal, which MIDI reads as down from value 64 upwards.
    return controller (position, channel, 64, down ? 127 : 0);
}

juce::MidiBuffer makeMidi (const std::vector<TimedMessage>& messages)
{
    juce::MidiBuffer buffer;

    for (const auto& message : messages)
        buffer.addEvent (message.bytes.data(), (int) message.bytes.size(), message.position);

    return buffer;
}

void appendRaw (juce::MidiBuffer& buffer, const TimedMessage& message)
{
    // Mirrors how a juce::MidiBuffer stores an event: a 32-bit position, a 16-bit length, then the
    // message bytes. The widths must match exactly or iteration would misread what follows; a
    // three-byte message takes 4 + 2 + 3 = 9 bytes.
    const auto position = (std::int32_t) message.position;
    const auto size = (std::uint16_t) message.bytes.size();
    buffer.data.addArray (reinterpret_cast<const std::uint8_t*> (&position), (int) sizeof (position));
    buffer.data.addArray (reinterpret_cast<const std::uint8_t*> (&size), (int) sizeof (size));
    buffer.data.addArray (message.bytes.data(), (int) message.bytes.size());
}

std::unique_ptr<MidiVoiceScheduler> makePreparedPoly (double sampleRate)
{
    auto poly = std::make_unique<MidiVoiceScheduler>();
    poly->prepare (sampleRate, 512);
    return poly;
}

std::unique_ptr<MonoVoiceScheduler> makePreparedMono (double sampleRate)
{
    auto mono = std::make_unique<MonoVoiceScheduler>();
    mono->prepare (sampleRate, 512);
    return mono;
}

void runPoly (MidiVoiceScheduler& poly, int numSamples, const std::vector<TimedMessage>& messages)
{
    auto midi = makeMidi (messages);
    poly.clearTrace();
    poly.processBlock (numSamples, midi);
}

void runMono (MonoVoiceScheduler& mono, int numSamples, const std::vector<TimedMessage>& messages)
{
    auto midi = makeMidi (messages);
    mono.clearTrace();
    mono.processBlock (numSamples, midi);
}

//==============================================================================
std::ostream& operator<< (std::ostream& out, const PolyEvent& event)
{
    return out << "{kind " << (int) event.kind << ", slot " << event.voiceIndex
               << ", t " << event.time << ", note " << event.note << "}";
}

std::vector<TraceEvent> polyTrace (const MidiVoiceScheduler& poly)
{
    // Only the first traceCount entries belong to the current trace, so the rest of the storage is
    // left out.
    return { poly.trace.begin(), poly.trace.begin() + (std::ptrdiff_t) poly.traceCount };
}

std::vector<PolyEvent> polyEvents (const MidiVoiceScheduler& poly)
{
    std::vector<PolyEvent> events;

    for (const auto& e : polyTrace (poly))
        events.push_back ({ e.kind, e.voiceIndex, e.sampleTime, e.note });

    return events;
}

std::ostream& operator<< (std::ostream& out, const MonoEvent& event)
{
    return out << "{kind " << (int) event.kind << ", t " << event.time << ", note " << event.note
               << ", previous " << event.previousNote << "}";
}

std::vector<MonoTraceEvent> monoTrace (const MonoVoiceScheduler& mono)
{
    return { mono.trace.begin(), mono.trace.begin() + (std::ptrdiff_t) mono.traceCount };
}

std::vector<MonoEvent> monoEvents (const MonoVoiceScheduler& mono)
{
    std::vector<MonoEvent> events;

    for (const auto& e : monoTrace (mono))
        events.push_back ({ e.kind, e.sampleTime, e.note, e.previousNote });

    return events;
}
} // namespace quarmelo::test
