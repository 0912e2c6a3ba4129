#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quarmelo::factory
{
/** A mono 16-bit PCM WAV at 44.1 kHz whose "smpl" chunk names the MIDI note
    the sound was played at, so an import takes it as the root note. */
juce::MemoryBlock waveFileBytes (const std::vector<double>& audio, int rootNote);
} // namespace quarmelo::factory
