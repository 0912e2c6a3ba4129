#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quarmelo::host
{
/** Writes 32-bit float WAV; false with a message when the file cannot be written. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
               juce::String& error);

/** Simple facts about rendered audio, for printing and for tests. */
struct AudioFacts
{
    float peak = 0.0f;
    double rms = 0.0;
    bool allFinite = true;
    int firstNonSilentSample = -1;
};

AudioFacts describe (const juce::AudioBuffer<float>& audio, float silenceThreshold = 1.0e-6f);
} // namespace quarmelo::host
