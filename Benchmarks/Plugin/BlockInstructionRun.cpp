// A fixed amount of work through the real bundle, for counting instructions
// rather than timing: one reference patch at 48 kHz in 256-sample blocks with
// the eight reference notes held, a fixed number of blocks. Run it under
// callgrind (Benchmarks/Plugin/block-instructions.sh does) so the count covers the measured
// blocks only; the printed hash of the rendered audio shows whether a change
// kept the sound bit for bit. With an output file the stereo blocks are also
// written there as interleaved 32-bit floats, so two builds' outputs can be
// compared sample by sample.
//
//   plugin_block_instructions <simple|heavy|worst|default>[+modulation][+age][+performance] [blocks [output.f32]]
//
// "+modulation" adds every matrix row and three LFOs, "+age" the master's wear
// colour, "+performance" a mod wheel, channel pressure and pitch bend that move
// every few blocks, so the processor's own road is busy too.

#include "BundleWithPatch.h"
#include "FullModulationPatch.h"

#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::uint64_t hashSamples (std::uint64_t hash, const float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

/** Appends one block to the output file, left and right interleaved. */
void writeFrames (std::FILE* output, const juce::AudioBuffer<float>& buffer, std::vector<float>& frames) noexcept
{
    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getReadPointer (1);
    for (int i = 0; i < blockSize; ++i)
    {
        frames[(std::size_t) (2 * i)] = left[i];
        frames[(std::size_t) (2 * i + 1)] = right[i];
    }
    std::fwrite (frames.data(), sizeof (float), frames.size(), output);
}

/** The performance MIDI of block `index`: a wheel, pressure and bend that move
    every few blocks and settle in between. */
void addPerformance (juce::MidiBuffer& midi, int index)
{
    if (index % 8 == 0)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (index / 8 * 37) % 128), 17);
    if (index % 12 == 4)
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, (index * 11) % 128), 100);
    if (index % 16 == 8)
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + ((index / 16) % 2 == 0 ? 3000 : -2500)), 200);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <simple|heavy|worst|default> [blocks [output.f32]]\n", argv[0]);
        return 2;
    }
    const int blocks = argc > 2 ? std::max (1, std::atoi (argv[2])) : 400;
    std::FILE* output = argc > 3 ? std::fopen (argv[3], "wb") : nullptr;
    if (argc > 3 && output == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    std::vector<float> frames (2 * blockSize);

    juce::ScopedJuceInitialiser_GUI runtime;
    juce::String error;
    const std::string patchName (argv[1]);
    const auto has = [&patchName] (const char* part) { return patchName.find (part) != std::string::npos; };
    quarmelo::host::PatchSettings extra;
    if (has ("+modulation"))
        extra = quarmelo::bench::fullModulation();
    if (has ("+age"))
        extra.push_back ({ "master.age", 60.0f });
    const bool performance = has ("+performance");
    const juce::String referenceName (patchName.substr (0, patchName.find ('+')));
    auto session = quarmelo::bench::loadBundleWithPatch (referenceName, extra, sampleRate, blockSize, error);
    if (session == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    auto& plugin = session->instance();
    juce::AudioBuffer<float> buffer (2, blockSize);
    quarmelo::host::holdReferenceNotes (plugin, buffer, 50);
    juce::MidiBuffer midi;

    std::uint64_t hash = 0xcbf29ce484222325ull;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < blocks; ++i)
    {
        midi.clear();
        if (performance)
            addPerformance (midi, i);
        plugin.processBlock (buffer, midi);
        session->playHead().advance (blockSize);
        CALLGRIND_TOGGLE_COLLECT;
        hash = hashSamples (hash, buffer.getReadPointer (0), blockSize);
        hash = hashSamples (hash, buffer.getReadPointer (1), blockSize);
        if (output != nullptr)
            writeFrames (output, buffer, frames);
        CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (output != nullptr)
        std::fclose (output);

    std::printf ("patch %s blocks %d audio-hash %016llx\n", argv[1], blocks, (unsigned long long) hash);
    return 0;
}
