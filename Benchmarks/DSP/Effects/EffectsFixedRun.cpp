// A fixed run of the full rack or of one effect, for counting instructions with
// callgrind, where a timed benchmark's varying iteration count gets in the way:
//
//   valgrind --tool=callgrind --toggle-collect='*measuredRun*' effects_fixed_run reverb
//
// Two seconds of warm-up (every delay line has filled) are followed by one measured
// second at 48 kHz in blocks of 512; divide the collected count by 48,128 frames.
// Targets: rack (default), idle (the rack with every effect off), delay, reverb,
// saturation, lofi, modulation.
#include "DSP/Effects/EffectsRack.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using namespace vornith::dsp::fx;

constexpr double rate = 48000.0;
constexpr std::size_t blockSize = 512;
constexpr int warmUpBlocks = 188, measuredBlocks = 94;

/** The benchmark's full rack: all five effects on, the reverb in its largest voicing. */
RackParameters fullRack()
{
    RackParameters p;
    p.delay = { 375.0f, 60.0f, 30.0f, true, false, 2, 40.0f, 50.0f, 30.0f };
    p.reverb = { 19, 35.0f, 6.0f, 20.0f, 100.0f, 9000.0f, 60.0f, 7000.0f };
    p.saturation = { 0, 45.0f, 10.0f, 70.0f, 0.0f };
    p.loFi = { 40.0f, 60.0f, 80.0f, 40.0f, 30.0f };
    p.modulation.type = 0;
    p.modulation.feedback = 40.0f;
    p.modulation.fluxDrive = 20.0f;
    p.active = { true, true, true, true, true };
    return p;
}

class Signal
{
public:
    Signal() : left ((std::size_t) rate), right ((std::size_t) rate)
    {
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const double phase = 6.283185307179586 * 220.0 * (double) i / rate;
            left[i] = 0.3f * (float) std::sin (phase);
            right[i] = 0.3f * (float) std::sin (phase * 1.01);
        }
    }

    void fill (float* outLeft, float* outRight) noexcept
    {
        for (std::size_t i = 0; i < blockSize; ++i)
        {
            outLeft[i] = left[position];
            outRight[i] = right[position];
            position = position + 1 == left.size() ? 0 : position + 1;
        }
    }

private:
    std::vector<float> left, right;
    std::size_t position = 0;
};

template <typename Core, typename Settings>
void runBlocks (Core& core, const Settings& settings, Signal& signal, int blocks, float& checksum)
{
    float left[blockSize], right[blockSize];
    for (int b = 0; b < blocks; ++b)
    {
        signal.fill (left, right);
        core.setParameters (settings);
        core.process (left, right, blockSize);
        checksum += left[0] + right[blockSize - 1];
    }
}

template <typename Core, typename Settings>
[[gnu::noinline]] void measuredRun (Core& core, const Settings& settings, Signal& signal, float& checksum)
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
    Signal signal;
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
} // namespace

int main (int argc, char** argv)
{
    const char* target = argc > 1 ? argv[1] : "rack";
    const auto p = fullRack();
    if (std::strcmp (target, "rack") == 0)
        return run<EffectsRack> (p);
    if (std::strcmp (target, "idle") == 0)
    {
        auto idle = p;
        idle.delay.enabled = false;
        idle.active = { false, false, false, false, false };
        return runSetUpFirst<EffectsRack> (true, idle);
    }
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
    std::fprintf (stderr, "unknown target %s\n", target);
    return 2;
}
