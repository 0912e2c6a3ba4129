/*
 * Saves rendered audio to disk and boils it down to a few numbers. writeWav reports failure
 * through its return value and sets `error` only then; describe makes a single pass over the
 * samples, starting from the defaults in AudioFacts. The two share no state.
 */
#include "WavFiles.h"

namespace quarmelo::host
{
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
               juce::String& error)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so old contents would stay in front of
    // the new data.
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
    {
        error = "Cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "The WAV writer refused the format";
        return false;
    }
    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "Writing the audio to " + file.getFullPathName() + " failed";
        return false;
    }
    return true;
}

AudioFacts describe (const juce::AudioBuffer<float>& audio, float silenceThreshold)
{
    AudioFacts facts;
    double sumOfSquares = 0.0;
    const int frames = audio.getNumSamples();

    // Frames are the outer loop, so the first hit is the earliest frame in any channel.
    for (int i = 0; i < frames; ++i)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const float v = audio.getSample (c, i);
            if (! std::isfinite (v))
            {
                // NaN and infinity would spoil peak and sum, so they are skipped.
                facts.allFinite = false;
                continue;
            }
            facts.peak = juce::jmax (facts.peak, std::abs (v));
            sumOfSquares += (double) v * v;
            if (facts.firstNonSilentSample < 0 && std::abs (v) > silenceThreshold)
                facts.firstNonSilentSample = i;
        }
    }

    const auto count = (double) frames * audio.getNumChannels();
    // Empty audio gives 0 rather than 0 / 0.
    facts.rms = count > 0 ? std::sqrt (sumOfSquares / count) : 0.0;
    return facts;
}
} // namespace quarmelo::host
