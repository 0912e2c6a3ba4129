/*
 * Builds a complete WAV file in memory, chunk by chunk: the format, the sampler data with the root
 * note, then the samples as 16-bit integers. Sizes come ahead of the data they describe, so they
 * are worked out from the sample count first.
 */
#include "WaveFile.h"

#include "SynthKit.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::factory
{
namespace
{
void tag (juce::MemoryOutputStream& out, const char* fourCharacters)
{
    out.write (fourCharacters, 4);
}
} // namespace

juce::MemoryBlock waveFileBytes (const std::vector<double>& audio, int rootNote)
{
    constexpr juce::uint32 rate = 44100;
    const auto dataBytes = (juce::uint32) (audio.size() * 2);
    constexpr juce::uint32 sampleChunkBytes = 36;

    juce::MemoryOutputStream out;
    tag (out, "RIFF");
    // Counts the bytes after this field: one second of audio has 88200 data bytes and gives 4 + 24
    // + 44 + 88208 = 88280. A chunk that grows must grow here too.
    out.writeInt ((int) (4 + (8 + 16) + (8 + sampleChunkBytes) + (8 + dataBytes)));
    tag (out, "WAVE");

    tag (out, "fmt ");
    out.writeInt (16);
    out.writeShort (1);               // PCM
    out.writeShort (1);               // mono
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * 2));  // bytes per second
    out.writeShort (2);               // block align
    out.writeShort (16);              // bits per sample

    tag (out, "smpl");
    out.writeInt ((int) sampleChunkBytes);
    out.writeInt (0);                              // manufacturer
    out.writeInt (0);                              // product
    out.writeInt ((int) (1000000000u / rate));     // sample period, ns
    out.writeInt (rootNote);                       // MIDI unity note
    out.writeInt (0);                              // pitch fraction
    out.writeInt (0);                              // SMPTE format
    out.writeInt (0);                              // SMPTE offset
    out.writeInt (0);                              // loops
    out.writeInt (0);                              // sampler data

    tag (out, "data");
    out.writeInt ((int) dataBytes);
    for (const double value : audio)
    {
        // The clamp stops the short from overflowing, and 32767 scales both signs alike. Floor
        // after adding a half rounds to the nearest step.
        const double scaled = std::clamp (value, -1.0, 1.0) * 32767.0;
        out.writeShort ((short) std::floor (scaled + 0.5));
    }
    return out.getMemoryBlock();
}
} // namespace quarmelo::factory
