/*
 * Builds the asset for a lane from a decoded sample, sharing one audio resource between samples
 * with equal audio. The audio is checked, hashed and looked up in the resource cache, and only a
 * miss builds and interns a new resource. The sample is then pointed at the resource's floats, and
 * the preview is made last from the finished asset. Two small text checks for names and factory
 * ids stand apart from this path.
 */
#include "State/Samples/OneShotAsset.h"

#include "State/Samples/OneShotPcm.h"
#include "State/Samples/OneShotResourceCache.h"

namespace vornith::state
{
namespace
{
bool singleLine (const juce::String& text)
{
    return ! text.containsChar ('\r') && ! text.containsChar ('\n');
}

// Any sample that passes the checks stays within the stored limit once
// compressed, which is why compression can wait until the stream is needed.
static_assert (OneShotPcm::compressedBound (OneShotPcm::maxPcmBytes) <= OneShotAudioResource::maxCompressedBytes);

// The waveform is filled before interning, because from then on the resource is shared and const.
// The caller has to use the returned pointer, which may be null, rather than the resource made
// here.
std::shared_ptr<const OneShotAudioResource> buildResource (const std::shared_ptr<const dsp::oneshot::AudioData>& audio,
                                                           const juce::String& sha256)
{
    auto resource = std::make_shared<OneShotAudioResource>();
    resource->audio = audio;
    resource->sha256 = sha256;
    fillWaveform (*resource);
    return OneShotResourceCache::internResource (std::move (resource));
}
} // namespace

OneShotAsset makeAsset (std::shared_ptr<const dsp::oneshot::Sample> sample, const juce::String& name)
{
    if (sample == nullptr || ! sample->valid() || ! OneShotPcm::valuesInRange (*sample->audio))
        return {};

    const auto sha256 = OneShotPcm::sha256Hex (OneShotPcm::interleave (*sample->audio));
    // The channel count belongs in the key because interleaving hides it: mono 1, 2, 3, 4 and
    // stereo with left 1, 3 and right 2, 4 give the same values in the same order, hence the same
    // hash.
    const int channels = sample->audio->right.empty() ? 1 : 2;
    const auto key = OneShotResourceCache::resourceKey (sha256, sample->audio->left.size(), channels);

    auto resource = OneShotResourceCache::cachedResource (key);
    if (resource == nullptr)
        resource = buildResource (sample->audio, sha256);
    if (resource == nullptr)
        return {};

    // Compares pointers, not contents. The sample is const and may be held elsewhere, so a copy is
    // re-pointed rather than the caller's own.
    if (resource->audio != sample->audio)
    {
        // Equal audio was interned earlier: play those floats and let this
        // copy go.
        auto shared = std::make_shared<dsp::oneshot::Sample> (*sample);
        shared->audio = resource->audio;
        sample = std::move (shared);
    }

    OneShotAsset asset;
    asset.sample = std::move (sample);
    asset.resource = std::move (resource);
    asset.name = name;
    // Needs the sample, resource and name set above. The factory id is still empty here, so a
    // caller that sets one has to make the preview again for it to show.
    asset.preview = makePreview (asset);
    return asset;
}

std::shared_ptr<const preview::OneShotPreview> makePreview (const OneShotAsset& asset)
{
    auto preview = std::make_shared<preview::OneShotPreview>();
    preview->revision = preview::OneShotPreview::nextRevision();
    preview->name = asset.name.toStdString();
    preview->factoryId = asset.factoryId.toStdString();

    if (asset.sample != nullptr)
    {
        preview->hasSample = true;
        preview->rootNote = asset.sample->rootNote;
        preview->playback = asset.sample->playback;
        // Left holds one value per frame, so 96,000 frames at 48,000 Hz give 2 seconds, stereo or
        // not. Without audio or a positive rate the duration keeps its default.
        if (asset.sample->audio != nullptr && asset.sample->sampleRate > 0.0)
            preview->durationSeconds = (double) asset.sample->audio->left.size() / asset.sample->sampleRate;

        if (asset.resource != nullptr)
        {
            preview->overviewMinimum = asset.resource->overviewMinimum;
            preview->overviewMaximum = asset.resource->overviewMaximum;
            preview->detailMinimum = asset.resource->detailMinimum;
            preview->detailMaximum = asset.resource->detailMaximum;
        }
    }
    return preview;
}

bool validFactoryId (const juce::String& factoryId)
{
    return factoryId.length() <= 256 && singleLine (factoryId);
}

bool validAssetName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= 160 && singleLine (name);
}
} // namespace vornith::state
