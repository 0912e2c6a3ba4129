#pragma once

#include "OneNote/Controller.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace onenote_test
{
using vornith::onenote::Controller;

/** One MIDI event of a rendered stream, at its absolute sample position. */
struct Played
{
    std::int64_t sample = 0;
    std::vector<std::uint8_t> bytes;

    int status() const { return bytes.empty() ? 0 : (bytes[0] & 0xF0); }
    int channel() const { return (bytes[0] & 0x0F) + 1; }
    bool isNoteOn() const { return status() == 0x90 && bytes.size() == 3 && bytes[2] > 0; }
    bool isNoteOff() const { return (status() == 0x80 || status() == 0x90) && bytes.size() == 3 && ! isNoteOn(); }
    bool isController (int number) const { return status() == 0xB0 && bytes.size() == 3 && bytes[1] == number; }
    bool operator== (const Played&) const = default;
};

std::unique_ptr<Controller> makeController (std::uint64_t seed = 42, Controller::PresetConversion conversion = {});

/** A controller switched on, prepared at 48 kHz and past its first block, so `current`
    holds the phrase that plays. */
std::unique_ptr<Controller> makePlayingController (std::uint64_t seed = 42);

/** Runs one block; `in` holds the incoming events at block-relative positions. Returns the
    block's output with absolute positions (blockStart added). */
std::vector<Played> runBlock (Controller& controller, const std::vector<Played>& in, int numSamples,
                              std::int64_t blockStart = 0, double bpm = 120.0);

/** Renders totalSamples in blocks of blockSize; `in` holds events at absolute positions. */
std::vector<Played> renderStream (Controller& controller, const std::vector<Played>& in, std::int64_t totalSamples,
                                  int blockSize, double bpm = 120.0);

Played noteOn (std::int64_t sample, int channel, int note, int velocity = 100);
Played noteOff (std::int64_t sample, int channel, int note);
Played controllerMessage (std::int64_t sample, int channel, int number, int value);
Played pitchWheel (std::int64_t sample, int channel, int value);

std::vector<Played> noteOnsOf (const std::vector<Played>& events);

/** A saved session of the given format in which every check passes, made the way the
    instrument's own session would be: every catalogue entry of the mood (and genre) in the bag. */
struct StateText
{
    int format = 5;
    int catalogueVersion = 17;
    int mood = 0;
    int genre = -1;
    int index = -1;   // -1: the first entry of the bag
    int root = 60;
    int key = 2;
    int resolvedKey = 2;
    int complexity = 1;
    int performanceVersion = 1;
    int soundBankVersion = 2;
    int presetNumbers[3] { -1, -1, -1 };
    bool enabled = true;
    bool mute[3] {};

    juce::var build() const;
    juce::String text() const;
};

/** The catalogue entries a bag of this mood, genre and catalogue version must hold. */
std::vector<int> bagFor (int catalogueVersion, int mood, int genre);
} // namespace onenote_test
