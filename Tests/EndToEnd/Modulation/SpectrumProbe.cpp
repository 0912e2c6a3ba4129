/*
 * Measures how rendered audio moves over time. centroidTrack turns one channel into a series of
 * brightness values, and dominantRateHz finds the lag at which such a series best repeats itself.
 * The two fit together when frameRate is sampleRate / hop, because the track holds one value per
 * hop. energyAt works on the raw samples instead and probes a single frequency.
 */
#include "SpectrumProbe.h"

#include <cmath>
#include <numbers>

namespace quarmelo::test
{
namespace
{
constexpr int frameSize = 1024;
}

std::vector<double> centroidTrack (const juce::AudioBuffer<float>& audio, int channel, double sampleRate,
                                   int start, int end, int hop)
{
    // A plain DFT over the bins up to 12 kHz is fast enough for a test and
    // needs no FFT library.
    const int bins = (int) std::floor (12000.0 / sampleRate * frameSize);
    std::vector<double> window (frameSize), cosTable ((size_t) frameSize), sinTable ((size_t) frameSize);
    for (int i = 0; i < frameSize; ++i)
    {
        window[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / (frameSize - 1));
        cosTable[(size_t) i] = std::cos (2.0 * std::numbers::pi * i / frameSize);
        sinTable[(size_t) i] = std::sin (2.0 * std::numbers::pi * i / frameSize);
    }

    std::vector<double> track;
    const float* x = audio.getReadPointer (channel);
    // Only whole frames count, so a stretch shorter than 1024 samples gives an empty track.
    for (int frame = start; frame + frameSize <= end; frame += hop)
    {
        double weighted = 0.0, total = 0.0;
        for (int k = 1; k <= bins; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < frameSize; ++i)
            {
                const double v = x[frame + i] * window[(size_t) i];
                // Both tables hold one full turn, so the phase wraps modulo 1024. At 48 kHz bins
                // is 256 and k * i stays below 262144, well inside int.
                const auto phase = (size_t) ((k * i) % frameSize);
                re += v * cosTable[phase];
                im -= v * sinTable[phase];
            }
            const double magnitude = std::sqrt (re * re + im * im);
            weighted += magnitude * k * sampleRate / frameSize;
            total += magnitude;
        }
        // A silent frame is stored as 0 Hz rather than skipped, which keeps the track evenly
        // spaced in time.
        track.push_back (total > 0.0 ? weighted / total : 0.0);
    }
    return track;
}

double mean (const std::vector<double>& values)
{
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / (double) values.size();
}

double dominantRateHz (const std::vector<double>& track, double frameRate, double lowHz, double highHz)
{
    const double m = mean (track);
    // At 100 frames per second, a search from 1 to 10 Hz tries lags 10 to 100. The answer is 100 /
    // lag, so next to 10 Hz comes 9.09 Hz.
    const int shortest = (int) std::floor (frameRate / highHz);
    const int longest = (int) std::ceil (frameRate / lowHz);
    int bestLag = 0;
    double best = -1e300;
    for (int lag = std::max (1, shortest); lag <= longest && lag < (int) track.size(); ++lag)
    {
        double sum = 0.0;
        for (size_t i = 0; i + (size_t) lag < track.size(); ++i)
            sum += (track[i] - m) * (track[i + (size_t) lag] - m);
        // Longer lags have fewer pairs, so the sum is averaged to make lags comparable.
        sum /= (double) (track.size() - (size_t) lag);
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag > 0 ? frameRate / bestLag : 0.0;
}

double energyAt (const juce::AudioBuffer<float>& audio, int channel, double sampleRate, double hz, int start, int end)
{
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    const float* x = audio.getReadPointer (channel);
    for (int i = start; i < end; ++i)
    {
        const double s = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Divided by the length once, the power of a steady tone still grows with the stretch, so
    // compare stretches of equal length.
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double) std::max (1, end - start);
}
} // namespace quarmelo::test
