#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <string_view>
#include <vector>

namespace quarmelo::test
{
/** One parameter's plain value, written straight into its cell. */
struct ParameterSetting
{
    std::string_view id;
    float value;
};

/** A held chord rendered block by block: every parameter at its table
    default except the settings listed. */
struct ChordCase
{
    const char* name;
    std::vector<ParameterSetting> settings;
};

inline constexpr double chordSampleRate = 48000.0;
inline constexpr int chordBlockSize = 256;
inline constexpr int chordHeldBlocks = 12;
inline constexpr int chordReleaseBlocks = 10;
inline constexpr int chordBlocks = chordHeldBlocks + chordReleaseBlocks;
inline constexpr std::array<int, 3> chordNotes { 57, 60, 64 };

/** The chord's MIDI for block `block`: its notes start at sample 17 of the
    first block and end at sample 101 of the first release block. */
inline juce::MidiBuffer chordEventsForBlock (int block)
{
    juce::MidiBuffer events;
    for (const int note : chordNotes)
    {
        if (block == 0)
            events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 17);
        if (block == chordHeldBlocks)
            events.addEvent (juce::MidiMessage::noteOff (1, note), 101);
    }
    return events;
}

/** Both channels of the whole render, one after the other. */
using RenderedSamples = std::vector<float>;

/** The reference: the same chord through the plug-in's processor. */
RenderedSamples renderChordThroughProcessor (const ChordCase& chordCase);
} // namespace quarmelo::test
