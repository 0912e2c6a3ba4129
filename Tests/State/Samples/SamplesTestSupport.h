#pragma once

#include "State/Samples/OneShotAsset.h"
#include "State/Samples/OneShotBundle.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace quarmelo::test::samples
{
using vornith::dsp::oneshot::AudioData;
using vornith::dsp::oneshot::Sample;

/** Deterministic audio that differs for every seed. */
std::shared_ptr<AudioData> makeAudio (std::size_t frames, int channels, int seed);

std::shared_ptr<const Sample> makeSample (std::size_t frames, int channels = 1, int seed = 1,
                                          double rate = 48000.0, int root = 60);

/** A user asset built through the asset builder. */
vornith::state::OneShotAsset makeUserAsset (std::size_t frames, int channels, int seed, const juce::String& name);

/** Three lanes, the given assets first, the rest empty. */
std::array<vornith::state::OneShotAsset, 3> lanes (std::vector<vornith::state::OneShotAsset> assets);

/** A folder under the system temp folder, deleted with its contents. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& path() const { return folder; }

private:
    juce::File folder;
};

/** Writes audio with the format that owns the file's extension. */
bool writeAudioFile (const juce::File& file, const AudioData& audio, double rate, int bitsPerSample,
                     const juce::StringPairArray& metadata = {}, int quality = 0);

/** A 32-bit float WAV written byte by byte, for values the writers would
    refuse or alter (NaN, beyond +/-1) and for odd channel counts. */
bool writeFloatWav (const juce::File& file, const std::vector<std::vector<float>>& channels, std::uint32_t rate,
                    std::int64_t unityNote = -1);

/** Parses a payload, lets the caller change it and writes it back. */
juce::String editPayload (const juce::String& payload, const std::function<void (juce::var&)>& edit);

/** The zlib stream and Base64 text of interleaved float PCM. */
juce::String pcmBase64 (const juce::MemoryBlock& pcm);
juce::MemoryBlock floatBytes (const std::vector<float>& interleaved);
} // namespace quarmelo::test::samples
