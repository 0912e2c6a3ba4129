#pragma once

// A small stand-in for the processor's audio road around the arpeggiator: it
// keeps an absolute sample clock, feeds scheduled MIDI into blocks of varied
// sizes exactly as the processor does (one reserved buffer rewritten in
// place), and collects the output with absolute times.

#include "Midi/Arpeggiator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quarmelo::test::arp
{
using vornith::midi::Arpeggiator;

struct TimedMessage
{
    std::int64_t time = 0;
    juce::MidiMessage message;

    bool isNoteOn() const { return message.isNoteOn(); }              // velocity above 0
    bool isNoteOff() const { return message.isNoteOff (true); }       // including velocity 0
    bool isController (int number) const { return message.isControllerOfType (number); }
};

/** Block sizes from 1 to 4096 samples, mostly a few hundred, from a fixed seed. */
class VariedBlockSizes
{
public:
    explicit VariedBlockSizes (std::uint64_t seed = 12345) : state (seed) {}
    int operator()();

private:
    std::uint64_t state;
};

class ArpeggiatorRig
{
public:
    explicit ArpeggiatorRig (double sampleRate = 48000.0);

    Arpeggiator& arpeggiator() { return *arp; }
    void setSettings (const Arpeggiator::Settings& settings);

    /** Queues a message at an absolute sample time (not before now()). */
    void schedule (std::int64_t time, const juce::MidiMessage& message);
    void noteOn (std::int64_t time, int pitch, int velocity = 100, int channel = 1);
    void noteOff (std::int64_t time, int pitch, int channel = 1);
    void controller (std::int64_t time, int number, int value, int channel = 1);

    /** Plays `samples` samples in blocks from `blockSizes`, the last block
        cut so that the next block starts exactly at now() + samples. */
    void run (std::int64_t samples);

    /** Plays one block of exactly `samples` samples. */
    void runBlock (int samples);

    std::int64_t now() const { return clock; }

    // Block conditions, as the processor would pass them.
    double bpm = 120.0;
    bool sync = true;
    float freeRateHz = 8.0f;
    bool phraseActive = false;
    std::function<int()> blockSizes = VariedBlockSizes();

    /** Everything the arpeggiator has put out so far. */
    std::vector<TimedMessage> output;

    std::vector<TimedMessage> noteOns() const;
    std::vector<TimedMessage> noteOffs() const;
    std::vector<TimedMessage> outputBetween (std::int64_t from, std::int64_t to) const;
    std::vector<int> noteOnPitches() const;

private:
    std::unique_ptr<Arpeggiator> arp;
    juce::MidiBuffer block;
    std::vector<TimedMessage> pending;   // in time order
    std::int64_t clock = 0;
};

/** What the voices would be sounding after the output so far: a note sounds
    from its note-on until its note-off, or while the channel's pedal holds
    it; All Sound Off and All Notes Off silence their channel. */
class SoundingNotes
{
public:
    void apply (const juce::MidiMessage& message);
    void apply (const std::vector<TimedMessage>& messages);
    int count() const;
    bool isSounding (int channel, int pitch) const;

private:
    std::array<std::array<bool, 128>, 16> down {};
    std::array<std::array<bool, 128>, 16> sustainedByPedal {};
    std::array<bool, 16> pedal {};
};

/** The first sample at or after a rational time numerator / denominator:
    exact integer arithmetic, the reference grid for step times. */
std::int64_t ceilDiv (std::int64_t numerator, std::int64_t denominator);

/** The published SplitMix64 finaliser of c + golden gamma, written out here
    independently of the engine's helper. */
std::uint64_t splitMix64 (std::uint64_t c);
} // namespace quarmelo::test::arp
