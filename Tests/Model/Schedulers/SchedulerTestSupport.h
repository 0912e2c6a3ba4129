#pragma once

#include "Model/MidiVoiceScheduler.h"
#include "Model/MonoVoiceScheduler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace quarmelo::test
{
/** One MIDI message at a position inside a scheduler call. */
struct TimedMessage
{
    int position = 0;
    std::vector<std::uint8_t> bytes;
};

TimedMessage noteOn (int position, int channel, int note, int velocity = 100);
TimedMessage noteOff (int position, int channel, int note);
TimedMessage controller (int position, int channel, int number, int value);
TimedMessage pedal (int position, int channel, bool down);

/** A buffer in JUCE's own order (sorted by position, stable for equal ones). */
juce::MidiBuffer makeMidi (const std::vector<TimedMessage>& messages);

/** Appends an event after everything already in the buffer, whatever its
    position, as a host or a hand-built buffer can do, so events can arrive
    out of order. */
void appendRaw (juce::MidiBuffer& buffer, const TimedMessage& message);

// The schedulers hold large inline traces: always on the heap, never on a stack.
std::unique_ptr<vornith::model::MidiVoiceScheduler> makePreparedPoly (double sampleRate = 48000.0);
std::unique_ptr<vornith::model::MonoVoiceScheduler> makePreparedMono (double sampleRate = 48000.0);

/** Runs one call the way the processor does: clear the trace, then process. */
void runPoly (vornith::model::MidiVoiceScheduler& poly, int numSamples, const std::vector<TimedMessage>& messages);
void runMono (vornith::model::MonoVoiceScheduler& mono, int numSamples, const std::vector<TimedMessage>& messages);

//==============================================================================
/** The parts of a POLY event the tables compare. */
struct PolyEvent
{
    vornith::model::TraceKind kind {};
    int voiceIndex = 255;
    std::uint64_t time = 0;
    int note = 0;

    bool operator== (const PolyEvent&) const = default;
};

std::ostream& operator<< (std::ostream& out, const PolyEvent& event);
std::vector<PolyEvent> polyEvents (const vornith::model::MidiVoiceScheduler& poly);
std::vector<vornith::model::TraceEvent> polyTrace (const vornith::model::MidiVoiceScheduler& poly);

/** The parts of a MONO event the tables compare. */
struct MonoEvent
{
    vornith::model::MonoTraceKind kind {};
    std::uint64_t time = 0;
    int note = 0;
    int previousNote = 0;

    bool operator== (const MonoEvent&) const = default;
};

std::ostream& operator<< (std::ostream& out, const MonoEvent& event);
std::vector<MonoEvent> monoEvents (const vornith::model::MonoVoiceScheduler& mono);
std::vector<vornith::model::MonoTraceEvent> monoTrace (const vornith::model::MonoVoiceScheduler& mono);
} // namespace quarmelo::test
