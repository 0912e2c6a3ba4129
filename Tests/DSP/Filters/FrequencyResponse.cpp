/*
 * Measures filters from the samples they put out. One group records an impulse response and reads
 * gains from it, either at one exact frequency or over an FFT, and searches those gains for a
 * level or a peak. The other group works on plain signals: the level of a tone, the frequency of
 * an oscillation, the largest step and the RMS. The functions keep no state of their own, but a
 * Process usually does, so the caller must pass it in a known starting state.
 */
#include "FrequencyResponse.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>

namespace quarmelo::test
{
namespace
{
constexpr double pi = 3.141592653589793;
}

double decibels (double gain)
{
    // The floor turns a gain of zero into -6000 dB, so differences and comparisons stay finite.
    return 20.0 * std::log10 (std::max (gain, 1.0e-300));
}

std::vector<double> impulseResponse (const Process& process, int length, double height)
{
    std::vector<double> response ((std::size_t) length);
    for (int n = 0; n < length; ++n)
        response[(std::size_t) n] = process (n == 0 ? height : 0.0) / height;
    return response;
}

double magnitudeAt (const std::vector<double>& response, double hz, double sampleRate)
{
    const double w = 2.0 * pi * hz / sampleRate;
    std::complex<double> sum;
    for (std::size_t n = 0; n < response.size(); ++n)
        sum += response[n] * std::polar (1.0, -w * (double) n);
    // The sum is not scaled, so a response that is a single 1 reads as gain 1 at every frequency,
    // and at 0 Hz the result is the size of the sum of the samples.
    return std::abs (sum);
}

std::vector<double> magnitudeSpectrum (const std::vector<double>& response, int fftSize)
{
    kissfft<double> fft ((std::size_t) fftSize, false);
    std::vector<std::complex<double>> in ((std::size_t) fftSize), out ((std::size_t) fftSize);
    // A response longer than the FFT is cut off here and a shorter one is padded with zeros. Only
    // bins 0 to half the size are kept, since a real signal mirrors the rest.
    for (std::size_t n = 0; n < response.size() && n < in.size(); ++n)
        in[n] = response[n];
    fft.transform (in.data(), out.data());
    std::vector<double> magnitude ((std::size_t) fftSize / 2 + 1);
    for (std::size_t k = 0; k < magnitude.size(); ++k)
        magnitude[k] = std::abs (out[k]);
    return magnitude;
}

double frequencyAtLevel (const std::vector<double>& response, double sampleRate, double referenceGain,
                         double dropDb, double low, double high)
{
    const double target = decibels (referenceGain) - dropDb;
    const auto above = [&] (double hz) { return decibels (magnitudeAt (response, hz, sampleRate)) > target; };
    // Remembering the side on which low lies lets the search work on falling and rising stretches
    // alike. If the level is not crossed between the ends of a monotonic stretch, it closes in on
    // high.
    const bool lowAbove = above (low);
    for (int i = 0; i < 60; ++i)
    {
        // The geometric mean halves the interval in octaves: between 100 and 10000 Hz the first
        // probe is 1000 Hz.
        const double mid = std::sqrt (low * high);
        (above (mid) == lowAbove ? low : high) = mid;
    }
    return std::sqrt (low * high);
}

Peak peakOf (const std::vector<double>& response, double sampleRate, double low, double high, int points)
{
    // Coarse search on a zero-padded FFT, then a fine sweep around the best bin.
    int size = 1 << 17;
    while (size < (int) response.size())
        size <<= 1;
    const auto spectrum = magnitudeSpectrum (response, size);
    const double binHz = sampleRate / size;
    Peak best;
    for (std::size_t k = 0; k < spectrum.size(); ++k)
    {
        const double hz = (double) k * binHz;
        if (hz >= low && hz <= high && spectrum[k] > best.gain)
            best = { hz, spectrum[k] };
    }
    // The sweep covers one bin either side of the best one, clipped to the asked range. The
    // default 2000 points give 100 steps; points must be at least 20, or the step count becomes
    // zero.
    const double from = std::max (low, best.hz - binHz), to = std::min (high, best.hz + binHz);
    for (int i = 0; i <= points / 20; ++i)
    {
        const double hz = from + (to - from) * i / (points / 20);
        const double gain = magnitudeAt (response, hz, sampleRate);
        if (gain > best.gain)
            best = { hz, gain };
    }
    return best;
}

double sineAmplitudeAt (const std::vector<double>& signal, double hz, double sampleRate)
{
    const std::size_t n = signal.size();
    const double w = 2.0 * pi * hz / sampleRate;
    std::complex<double> sum;
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double x = 2.0 * pi * (double) i / (double) (n - 1);
        const double window = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        windowSum += window;
        sum += signal[i] * window * std::polar (1.0, -w * (double) i);
    }
    // A real sine puts half its amplitude at the positive and half at the negative frequency,
    // hence the 2. Dividing by the window's sum undoes the level the window takes away.
    return 2.0 * std::abs (sum) / windowSum;
}

double wholeCycleToneAmplitude (const std::vector<double>& signal, double hz, double sampleRate)
{
    return 2.0 * magnitudeAt (signal, hz, sampleRate) / (double) signal.size();
}

double sineGain (const Process& process, double hz, double sampleRate, double amplitude, int settle, int measure)
{
    std::vector<double> output ((std::size_t) measure);
    for (int n = 0; n < settle + measure; ++n)
    {
        // The sine's phase runs on from settling into measuring, so the filter sees no jump where
        // recording starts.
        const double y = process (amplitude * std::sin (2.0 * pi * hz * n / sampleRate));
        if (n >= settle)
            output[(std::size_t) (n - settle)] = y;
    }
    return sineAmplitudeAt (output, hz, sampleRate) / amplitude;
}

double oscillationFrequency (const std::vector<double>& signal, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t n = 1; n < signal.size(); ++n)
    {
        if (signal[n - 1] < 0.0 && signal[n] >= 0.0)
        {
            // A straight line between the two samples places the crossing: from -0.2 to 0.6 it
            // lies 0.25 of a sample after the first.
            const double t = (double) (n - 1) + signal[n - 1] / (signal[n - 1] - signal[n]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    // The first upward crossing only starts the clock, so crossings counts whole periods. Fewer
    // than two upward crossings give 0.
    return crossings > 0 ? sampleRate * crossings / (last - first) : 0.0;
}

double largestStep (const std::vector<double>& signal)
{
    double largest = 0.0;
    for (std::size_t n = 1; n < signal.size(); ++n)
        largest = std::max (largest, std::abs (signal[n] - signal[n - 1]));
    return largest;
}

double rms (const std::vector<double>& signal, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t n = begin; n < end; ++n)
        sum += signal[n] * signal[n];
    // The range leaves out end, which must not exceed the signal's size; an empty range gives 0
    // instead of a division by zero.
    return end > begin ? std::sqrt (sum / (double) (end - begin)) : 0.0;
}
} // namespace quarmelo::test
