#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Building blocks of the factory one-shot synthesiser. Every function uses
    only additions, multiplications, divisions, comparisons and floor, which
    IEEE arithmetic rounds the same way on every machine (the project builds
    with -ffp-contract=off), so the same recipe always gives the same bytes
    and the digests in the built-in table stay true wherever the files are
    written. No libm transcendental is called. */
namespace quarmelo::factory
{
constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

/** sin (2 pi cycles). */
double sineCycles (double cycles) noexcept;
/** tan (pi x) for 0 <= x < 0.5. */
double tanPi (double x) noexcept;
/** 2^x, for the pitch of MIDI notes and octave ratios. */
double exp2 (double x) noexcept;
double noteHz (double midiNote) noexcept;
/** Per-sample factor that decays by 60 dB in `seconds`. */
double decayFactor (double seconds) noexcept;

/** Deterministic white noise in -1..1. */
class Noise
{
public:
    explicit Noise (std::uint64_t seed) noexcept : state (seed) {}
    double next() noexcept;

private:
    std::uint64_t state;
};

/** A band-limited sawtooth or pulse (polyBLEP), phase in cycles. */
class BlepOscillator
{
public:
    BlepOscillator (double hz, double startPhase = 0.0) noexcept : increment (hz / sampleRate), phase (startPhase) {}
    void setFrequency (double hz) noexcept { increment = hz / sampleRate; }
    double saw() noexcept;
    double pulse (double width) noexcept;

private:
    double increment;
    double phase;
};

/** Topology-preserving state-variable filter. */
class StateVariableFilter
{
public:
    struct Outputs
    {
        double low, band, high;
    };

    Outputs process (double input, double cutoffHz, double resonance) noexcept;

private:
    double s1 = 0.0, s2 = 0.0;
    double lastCutoff = -1.0, g = 0.0;
};

/** Attack, decay to sustain, release after `holdSeconds`; linear attack,
    exponential decay and release. */
class Envelope
{
public:
    Envelope (double attack, double decay, double sustain, double release, double holdSeconds) noexcept;
    double next() noexcept;

private:
    double attackStep, decayFactorValue, sustain, releaseFactorValue;
    std::size_t holdSamples;
    std::size_t position = 0;
    double value = 0.0;
    int stage = 0;
};

/** Scales to the given peak, fades the first 2 ms in and the last 40 ms out. */
void finish (std::vector<double>& audio, double peak);

double softClip (double x) noexcept;
} // namespace quarmelo::factory
