// Renders a fixed number of blocks of one reference patch (eight held notes,
// the benchmark's set-up) and stops: a steady workload for instruction
// counters such as callgrind, whose counts do not depend on machine load.
// Usage: voice_block_runner simple|heavy|worst|light [blocks [output.f32]]
// With an output file the stereo blocks are written there as interleaved
// 32-bit floats, so that two builds' outputs can be compared sample by sample.

#include "VoiceReferencePatches.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
/** `energy` plus the block's, summed in the same order as ever. On its own,
    the sum stays in a register: kept in main across the engine's calls it
    went through memory on every sample, and the runner's own loop weighed
    in the engine's profile. */
[[gnu::noinline]] double addEnergy (double energy, const float* left, const float* right, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        energy += (double) left[i] * left[i] + (double) right[i] * right[i];
    return energy;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace quarmelo::reference;
    using vornith::dsp::ZedudeZ1Voice;

    const char* name = argc > 1 ? argv[1] : "simple";
    const long blocks = argc > 2 ? std::atol (argv[2]) : 100;
    const bool light = std::strcmp (name, "light") == 0;
    const ZedudeZ1Parameters patch = std::strcmp (name, "heavy") == 0 ? matchedHeavyPatch()
                                   : std::strcmp (name, "simple") == 0 ? simplePatch()
                                                                        : worstPatch();

    auto voices = std::make_unique<std::array<ZedudeZ1Voice, 8>>();
    for (std::size_t v = 0; v < voices->size(); ++v)
    {
        auto& voice = (*voices)[v];
        if (! voice.prepare (sampleRate, blockSize, v, 0x5EEDull + v))
            return 1;
        voice.setParameters (patch);
        voice.setLightCpuModeIfIdle (light);
        voice.noteOn (heldNotes[v], 0.8f, v + 1);
    }

    std::FILE* output = argc > 3 ? std::fopen (argv[3], "wb") : nullptr;
    if (argc > 3 && output == nullptr)
        return 1;
    std::vector<float> left (blockSize), right (blockSize), frames (2 * blockSize);
    double energy = 0.0;
    for (long b = 0; b < blocks; ++b)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : *voices)
            voice.setModulatedParameters (patch);
        ZedudeZ1Voice::renderBatch (voices->data(), voices->size(), left.data(), right.data(), blockSize);
        energy = addEnergy (energy, left.data(), right.data(), blockSize);
        if (output != nullptr)
        {
            for (std::size_t i = 0; i < blockSize; ++i)
            {
                frames[2 * i] = left[i];
                frames[2 * i + 1] = right[i];
            }
            std::fwrite (frames.data(), sizeof (float), frames.size(), output);
        }
    }
    if (output != nullptr)
        std::fclose (output);
    std::printf ("%s: %ld blocks, energy %.6g\n", name, blocks, energy);
    return 0;
}
