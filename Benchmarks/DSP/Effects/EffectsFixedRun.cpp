// A fixed run of the full rack or of one effect, for counting instructions with
// callgrind, where a timed benchmark's varying iteration count gets in the way:
//
//   valgrind --tool=callgrind --toggle-collect='*measuredRun*' effects_fixed_run reverb
//
// Two seconds of warm-up (every delay line has filled) are followed by one measured
// second at 48 kHz in blocks of 512; divide the collected count by 48,128 frames.
// Targets: rack (default), idle (the rack with every effect off), delay, reverb,
// saturation, lofi, modulation, master (the master chain after the racks).
//
// With a second argument every processed block (warm-up and measured, left then right
// per block, raw 32-bit floats) is written to that file, so the output of two builds
// can be compared sample by sample:
//
//   effects_fixed_run rack /tmp/rack.f32
#include "EffectsBenchmarkSetup.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using namespace vornith::dsp::fx;
using quarmelo::bench::TestSignal;

constexpr double rate = quarmelo::bench::benchmarkRate;
constexpr std::size_t blockSize = 512;
constexpr int warmUpBlocks = 188, measuredBlocks = 94;

/** Every processed block, kept in memory during the run and written at the end, so
    the measured part does no file work. Empty when no output file was asked for. */
std::vector<float> recordedOutput;
bool recording = false;

void record (const float* left, const float* right)
{
    if (recording)
    {
        recordedOutput.insert (recordedOutput.end(), left, left + blockSize);
        recordedOutput.insert (recordedOutput.end(), right, right + blockSize);
    }
}

bool writeRecording (const char* path)
{
    std::FILE* file = std::fopen (path, "wb");
    if (file == nullptr)
        return false;
    const auto written = std::fwrite (recordedOutput.data(), sizeof (float), recordedOutput.size(), file);
    return std::fclose (file) == 0 && written == recordedOutput.size();
}

template <typename Core, typename Settings>
void runBlocks (Core& core, const Settings& settings, TestSignal& signal, int blocks, float& checksum)
{
    float left[blockSize], right[blockSize];
    for (int b = 0; b < blocks; ++b)
    {
        signal.fill (left, right, blockSize);
        core.setParameters (settings);
        core.process (left, right, blockSize);
        checksum += left[0] + right[blockSize - 1];
        record (left, right);
    }
}

template <typename Core, typename Settings>
[[gnu::noinline]] void measuredRun (Core& core, const Settings& settings, TestSignal& signal, float& checksum)
{
    runBlocks (core, settings, signal, measuredBlocks, checksum);
}

/** With `setUpFirst` the settings are given before preparation, so a rack prepared
    with every effect off starts idle instead of letting the default delay ring out. */
template <typename Core, typename Settings, typename... PrepareOptions>
int runSetUpFirst (bool setUpFirst, const Settings& settings, PrepareOptions... options)
{
    Core core;
    if (setUpFirst)
        core.setParameters (settings);
    if (! core.prepare (rate, blockSize, options...))
    {
        std::fprintf (stderr, "prepare failed\n");
        return 1;
    }
    core.setParameters (settings);
    TestSignal signal;
    float checksum = 0.0f;
    runBlocks (core, settings, signal, warmUpBlocks, checksum);
    measuredRun (core, settings, signal, checksum);
    std::printf ("%d frames measured, checksum %.9g\n", measuredBlocks * (int) blockSize, (double) checksum);
    return 0;
}

template <typename Core, typename Settings, typename... PrepareOptions>
int run (const Settings& settings, PrepareOptions... options)
{
    return runSetUpFirst<Core> (false, settings, options...);
}

/** The master chain in the shape of an effect core, so it runs like one. */
struct MasterChainCore
{
    bool prepare (double, std::size_t) noexcept { return true; }
    void setParameters (int) noexcept {}
    void process (float* left, float* right, std::size_t n) noexcept { chain.process (left, right, n); }

    quarmelo::bench::MasterChain chain;
};

int runTarget (const char* target)
{
    const auto p = quarmelo::bench::fullRack();
    if (std::strcmp (target, "rack") == 0)
        return run<EffectsRack> (p);
    if (std::strcmp (target, "idle") == 0)
        return runSetUpFirst<EffectsRack> (true, quarmelo::bench::idleRack());
    if (std::strcmp (target, "delay") == 0)
        return run<DelayBlock> (p.delay);
    if (std::strcmp (target, "reverb") == 0)
        return run<ReverbCore> (p.reverb);
    if (std::strcmp (target, "saturation") == 0)
        return run<SaturationCore> (p.saturation, SaturationCore::none);
    if (std::strcmp (target, "lofi") == 0)
        return run<LoFiCore> (p.loFi);
    if (std::strcmp (target, "modulation") == 0)
        return run<ModulationCore> (p.modulation);
    if (std::strcmp (target, "master") == 0)
        return run<MasterChainCore> (0);
    std::fprintf (stderr, "unknown target %s\n", target);
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const char* target = argc > 1 ? argv[1] : "rack";
    const char* outputPath = argc > 2 ? argv[2] : nullptr;
    if (outputPath != nullptr)
        recordedOutput.reserve ((std::size_t) (warmUpBlocks + measuredBlocks) * 2 * blockSize);
    recording = outputPath != nullptr;
    const int result = runTarget (target);
    if (result == 0 && outputPath != nullptr && ! writeRecording (outputPath))
    {
        std::fprintf (stderr, "could not write %s\n", outputPath);
        return 1;
    }
    return result;
}
