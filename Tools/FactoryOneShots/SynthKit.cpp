/*
 * Makes and shapes sound one sample at a time, with power series standing in for libm's sine and
 * powers of two. Those series feed the pitch, decay and filter maths; noise and oscillators supply
 * a signal, the filter and envelope shape it, and finish() sets the level and edges of a whole
 * buffer. Noise, oscillator, filter and envelope objects carry state from call to call, so each
 * voice needs its own.
 */
#include "SynthKit.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::factory
{
double sineCycles (double cycles) noexcept
{
    // Reduce to -0.5..0.5 cycles, fold into -pi/2..pi/2, then a Taylor series
    // accurate to about 1e-7 there.
    double p = cycles - std::floor (cycles + 0.5);
    // The sine mirrors about the quarter cycle, so 0.3 folds to 0.2 with the same value.
    if (p > 0.25)
        p = 0.5 - p;
    else if (p < -0.25)
        p = -0.5 - p;

    const double x = 2.0 * pi * p;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 6; ++n)
    {
        term = term * (-x2) / (double) ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double tanPi (double x) noexcept
{
    const double s = sineCycles (x * 0.5);
    // The cosine is the sine a quarter cycle ahead; it nears zero as x nears 0.5.
    const double c = sineCycles (x * 0.5 + 0.25);
    return s / c;
}

double exp2 (double x) noexcept
{
    // Floor keeps the fraction in 0..1 for negative x too: -0.25 gives whole -1 and fraction 0.75,
    // so the sum is halved once.
    const double whole = std::floor (x);
    double r = (x - whole) * 0.69314718055994530942; // e^r, r in 0..ln 2
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 14; ++n)
    {
        term = term * r / (double) n;
        sum += term;
    }
    for (int i = 0; i < (int) whole; ++i)
        sum *= 2.0;
    for (int i = 0; i > (int) whole; --i)
        sum *= 0.5;
    return sum;
}

double noteHz (double midiNote) noexcept
{
    return 440.0 * exp2 ((midiNote - 69.0) / 12.0);
}

double decayFactor (double seconds) noexcept
{
    // 0.001 = f^(seconds * rate)  =>  f = 2^(log2(0.001) / (seconds * rate)).
    const double samples = std::max (1.0, seconds * sampleRate);
    return exp2 (-9.965784284662087 / samples);
}

double Noise::next() noexcept
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return (double) (z >> 11) / 4503599627370496.0 - 1.0; // 2^52
}

namespace
{
// Rounds off the step at a phase wrap: rises from 0 to 1 in the sample before it and from -1 to 0
// in the sample after.
double blep (double t, double dt) noexcept
{
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
} // namespace

// Saw and pulse advance the same phase, so calling both on one object per sample doubles its
// pitch.
double BlepOscillator::saw() noexcept
{
    const double value = 2.0 * phase - 1.0 - blep (phase, increment);
    phase += increment;
    phase -= std::floor (phase);
    return value;
}

double BlepOscillator::pulse (double width) noexcept
{
    double value = phase < width ? 1.0 : -1.0;
    value += blep (phase, increment);
    // Phase measured from the falling edge: 0.6 at width 0.5 gives 0.1.
    double shifted = phase + 1.0 - width;
    shifted -= std::floor (shifted);
    value -= blep (shifted, increment);
    phase += increment;
    phase -= std::floor (phase);
    return value;
}

StateVariableFilter::Outputs StateVariableFilter::process (double input, double cutoffHz, double resonance) noexcept
{
    // The upper limit keeps tanPi away from its pole at half the sample rate.
    const double hz = std::clamp (cutoffHz, 20.0, sampleRate * 0.45);
    if (hz != lastCutoff)
    {
        lastCutoff = hz;
        g = tanPi (hz / sampleRate);
    }
    const double k = 2.0 - 2.0 * std::clamp (resonance, 0.0, 0.97);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - s2;
    const double v1 = a1 * s1 + a2 * v3;
    const double v2 = s2 + a2 * s1 + a3 * v3;
    s1 = 2.0 * v1 - s1;
    s2 = 2.0 * v2 - s2;
    return { v2, v1, input - k * v1 - v2 };
}

Envelope::Envelope (double attack, double decay, double sustainLevel, double release, double holdSeconds) noexcept
    : attackStep (1.0 / std::max (1.0, attack * sampleRate)),
      decayFactorValue (decayFactor (decay)),
      sustain (sustainLevel),
      releaseFactorValue (decayFactor (release)),
      holdSamples ((std::size_t) (holdSeconds * sampleRate))
{
}

double Envelope::next() noexcept
{
    // The hold counts from the first call, attack and decay included, so a release can start
    // mid-attack and falls from the value reached.
    if (position++ >= holdSamples)
        stage = 3;

    switch (stage)
    {
        case 0:
            value += attackStep;
            if (value >= 1.0)
            {
                value = 1.0;
                stage = 1;
            }
            break;
        case 1:
            value = sustain + (value - sustain) * decayFactorValue;
            break;
        default:
            value *= releaseFactorValue;
            break;
    }
    return value;
}

void finish (std::vector<double>& audio, double peak)
{
    double highest = 0.0;
    for (auto v : audio)
        highest = std::max (highest, std::abs (v));
    // A silent buffer gets gain 0 instead of a division by zero.
    const double gain = highest > 0.0 ? peak / highest : 0.0;

    // Capped at the buffer length; where the fades overlap in a short sound, both gains multiply.
    const auto fadeIn = std::min (audio.size(), (std::size_t) (0.002 * sampleRate));
    const auto fadeOut = std::min (audio.size(), (std::size_t) (0.04 * sampleRate));
    for (std::size_t i = 0; i < audio.size(); ++i)
    {
        double g = gain;
        if (i < fadeIn)
            g *= (double) i / (double) fadeIn;
        const auto fromEnd = audio.size() - 1 - i;
        if (fromEnd < fadeOut)
            g *= (double) fromEnd / (double) fadeOut;
        audio[i] *= g;
    }
}

double softClip (double x) noexcept
{
    return x / (1.0 + std::abs (x));
}
} // namespace quarmelo::factory
