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

#include "AudioDigest.h"
#include "BundleWithPatch.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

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
    quarmelo::host::ReferenceRun run;
    if (! quarmelo::host::parseReferenceRun (argv[1], run))
    {
        std::fprintf (stderr, "unknown addition in %s\n", argv[1]);
        return 2;
    }
    auto session = quarmelo::bench::loadBundleWithPatch (run.patch, quarmelo::host::referenceRunAdditions (run),
                                                         sampleRate, blockSize, error);
    if (session == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    quarmelo::host::holdReferenceNotes (session->instance(), buffer, 50);
    juce::MidiBuffer midi;

    quarmelo::host::AudioDigest digest;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < blocks; ++i)
    {
        quarmelo::host::playReferenceBlock (*session, buffer, midi, i, run.performance);
        CALLGRIND_TOGGLE_COLLECT;
        digest.add (buffer.getReadPointer (0), blockSize);
        digest.add (buffer.getReadPointer (1), blockSize);
        if (output != nullptr)
            writeFrames (output, buffer, frames);
        CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (output != nullptr)
        std::fclose (output);

    std::printf ("patch %s blocks %d audio-hash %016llx\n", argv[1], blocks, (unsigned long long) digest.value());
    return 0;
}
