#pragma once

#include "HostCommand.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace quarmelo::test
{
/** A component state inside the wrapper a VST3 host keeps it in, which
    quarmelo-host reads back with --load-state. */
inline juce::MemoryBlock wrapped (const juce::MemoryBlock& component)
{
    juce::MemoryBlock state;
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (wrapper, state);
    return state;
}

/** The samples of a rendered WAV file, channel after channel. */
inline std::vector<float> samplesOf (const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    std::vector<float> samples;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        samples.insert (samples.end(), audio.getReadPointer (channel), audio.getReadPointer (channel) + audio.getNumSamples());

    return samples;
}

/** One render of a saved state through the bundle: the host run, and the
    samples it wrote (none when it failed). */
struct StateRender
{
    HostOutcome outcome;
    std::vector<float> samples;
};

/** Renders quarmelo-host's built-in chord progression through the bundle
    from the state file, at 48 kHz in blocks of 512, into a WAV beside it. */
inline StateRender renderState (const juce::String& hostPath, const juce::String& bundlePath, const juce::File& state)
{
    const auto wav = state.withFileExtension ("wav");
    wav.deleteFile();
    StateRender render;
    render.outcome = runHost (hostPath, { "render", "--bundle=" + bundlePath, "--load-state=" + state.getFullPathName(),
                                          "--out=" + wav.getFullPathName(), "--rate=48000", "--block=512" });
    render.samples = samplesOf (wav);
    return render;
}
} // namespace quarmelo::test
