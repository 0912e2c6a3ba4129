#pragma once

#include <functional>
#include <vector>

namespace quarmelo::test
{
/** Measurements taken from a filter's own output: impulse responses read with an
    FFT or a single-frequency DFT, and steady sine responses for models whose
    level matters. */
using Process = std::function<double (double)>;

double decibels (double gain);

/** The filter's output for an impulse of the given height, divided by it. */
std::vector<double> impulseResponse (const Process& process, int length, double height = 1.0);

/** |H(f)| of an impulse response, by direct DFT at exactly that frequency. */
double magnitudeAt (const std::vector<double>& response, double hz, double sampleRate);

/** |H| at every FFT bin (size = next power of two >= response, zero padded). */
std::vector<double> magnitudeSpectrum (const std::vector<double>& response, int fftSize);

/** The frequency, between low and high, where the response has fallen
    dropDb below the reference level; found by bisection in log frequency on a
    monotonic stretch of the response. */
double frequencyAtLevel (const std::vector<double>& response, double sampleRate, double referenceGain,
                         double dropDb, double low, double high);

/** The largest gain over a log-spaced sweep between low and high, and where. */
struct Peak
{
    double hz = 0.0;
    double gain = 0.0;
};
Peak peakOf (const std::vector<double>& response, double sampleRate, double low, double high, int points = 2000);

/** Level of the signal's component at one frequency (amplitude of a sine),
    from a Blackman-Harris windowed DFT. */
double sineAmplitudeAt (const std::vector<double>& signal, double hz, double sampleRate);

/** Amplitude of a tone that completes a whole number of cycles over the signal
    (rectangular DFT, so other whole-cycle tones do not leak into it). */
double wholeCycleToneAmplitude (const std::vector<double>& signal, double hz, double sampleRate);

/** Steady gain of a sine through the filter: settle, then measure. */
double sineGain (const Process& process, double hz, double sampleRate, double amplitude, int settle, int measure);

/** Frequency of a steady oscillation from its zero crossings. */
double oscillationFrequency (const std::vector<double>& signal, double sampleRate);

/** Largest |x[n] - x[n-1]| over the signal. */
double largestStep (const std::vector<double>& signal);

double rms (const std::vector<double>& signal, std::size_t begin, std::size_t end);
} // namespace quarmelo::test
