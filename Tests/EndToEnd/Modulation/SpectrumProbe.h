#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quarmelo::test
{
/** Spectral centroid (Hz) of one channel in frames of 1024 samples (Hann
    window), one frame every `hop` samples, from `start` to `end`. */
std::vector<double> centroidTrack (const juce::AudioBuffer<float>& audio, int channel, double sampleRate,
                                   int start, int end, int hop);

/** Mean of a track. */
double mean (const std::vector<double>& values);

/** The strongest periodicity of a track in Hz, searched between `lowHz` and
    `highHz` through its autocorrelation; `frameRate` is frames per second. */
double dominantRateHz (const std::vector<double>& track, double frameRate, double lowHz, double highHz);

/** Energy of one channel at a frequency over a stretch (Goertzel). */
double energyAt (const juce::AudioBuffer<float>& audio, int channel, double sampleRate, double hz, int start, int end);
} // namespace quarmelo::test
