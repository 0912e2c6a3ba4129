/*
 * Turns three lanes of samples and their variations into one immutable set, or gives null as soon
 * as a rule fails. fromSamples checks the shape first, since the later steps rely on it, then
 * normalises and describes each primary asset, adds the variations, and only then checks the
 * memory limit and hashes the description. Each variation goes back through fromSamples as a
 * one-lane set without variations, so the recursion ends after one level. The order in which
 * entries reach the description is part of the identity.
 */
#include "State/Samples/OneShotBundle.h"

#include "State/Samples/OneShotPlaybackCodec.h"

#include "State/Files/Sha256Hex.h"

#include <algorithm>

namespace vornith::state
{
namespace
{
using Assets = std::array<OneShotAsset, OneShotBundle::laneCount>;
using RoundRobin = std::array<std::vector<OneShotAsset>, OneShotBundle::laneCount>;

/** What the identity and the lane summary are built from while a set is
    assembled. */
struct IdentityParts
{
    // Three entries in lane order come first, then for each lane with variations their identities
    // followed by the lane number. Two variations on lane 1 append identity, identity, 1.
    juce::Array<juce::var> description;
    juce::String laneSummary;
    // Cleared by a factory id, a non-default playback or a variation, none of which laneSummary
    // can express.
    bool legacy = true;
};

bool defaultPlayback (const dsp::oneshot::PlaybackSettings& p) noexcept
{
    return p.start == 0.0 && p.end == 1.0 && p.loopStart == 0.0 && p.loopEnd == 1.0 && p.loopFade == 0.0
        && ! p.reverse && p.loopMode == 0;
}

// A variation needs a primary sample because addRoundRobin reads the primary's name and rebuilds
// its preview.
bool roundRobinShapeValid (const Assets& assets, const RoundRobin& roundRobin)
{
    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
    {
        if (roundRobin[lane].size() > OneShotBundle::maxRoundRobin)
            return false;
        if (assets[lane].sample == nullptr && ! roundRobin[lane].empty())
            return false;
    }
    return true;
}

// Previews are shared and const, so a change means a copy with a higher revision.
std::shared_ptr<const preview::OneShotPreview> withVariations (const preview::OneShotPreview& source,
                                                               std::int32_t count,
                                                               std::vector<std::string> names)
{
    auto copy = std::make_shared<preview::OneShotPreview> (source);
    copy->revision = source.revision + 1;
    copy->variationCount = count;
    copy->variationNames = std::move (names);
    return copy;
}

/** Brings a lane's primary asset into the form every bundle keeps: valid,
    holding its own interned resource and a single-variation preview. */
bool normaliseSampleAsset (OneShotAsset& asset)
{
    if (! asset.sample->valid() || ! validAssetName (asset.name) || ! validFactoryId (asset.factoryId))
        return false;

    // The resource is kept only if it belongs to this very audio object. A retuned sample that
    // still shares its audio passes here and is not built again.
    if (asset.resource != nullptr && asset.resource->audio == asset.sample->audio)
    {
        if (asset.preview == nullptr)
            asset.preview = makePreview (asset);
    }
    else
    {
        // makeAsset gets only the sample and the name, so the factory id has to be carried across
        // by hand.
        const auto factoryId = asset.factoryId;
        asset = makeAsset (asset.sample, asset.name);
        if (asset.sample == nullptr)
            return false;
        asset.factoryId = factoryId;
        asset.preview = makePreview (asset);
    }

    // An asset taken from an existing set may still show, say, 4 variations. addRoundRobin puts
    // the right count back if the lane has any.
    if (asset.preview->variationCount != 1)
        asset.preview = withVariations (*asset.preview, 1, {});
    return true;
}

juce::var laneDescription (const OneShotAsset& asset)
{
    const auto& sample = *asset.sample;
    // The returned var holds the object by reference count, so nothing here deletes it.
    auto* lane = new juce::DynamicObject();
    lane->setProperty ("hash", asset.resource->sha256);
    lane->setProperty ("frames", (int) sample.audio->left.size());
    lane->setProperty ("channels", sample.audio->right.empty() ? 1 : 2);
    lane->setProperty ("rate", sample.sampleRate);
    lane->setProperty ("root", (int) sample.rootNote);
    lane->setProperty ("name", asset.name);
    lane->setProperty ("factoryId", asset.factoryId);
    lane->setProperty ("playback", OneShotPlaybackCodec::encodePlayback (sample.playback));
    return juce::var (lane);
}

// Needs asset.resource, which normaliseSampleAsset guarantees. A set with only lane 0 filled gives
// the summary "digest:rate:root:name;-;-;".
void describeLane (const OneShotAsset& asset, IdentityParts& parts)
{
    const auto& sample = *asset.sample;
    parts.laneSummary << asset.resource->sha256 << ":" << juce::String (sample.sampleRate) << ":"
                      << juce::String (sample.rootNote) << ":" << asset.name << ";";
    if (asset.factoryId.isNotEmpty() || ! defaultPlayback (sample.playback))
        parts.legacy = false;
    parts.description.add (laneDescription (asset));
}

bool addRoundRobin (OneShotBundle& bundle, std::size_t lane, const std::vector<OneShotAsset>& entries, IdentityParts& parts)
{
    // The primary is the first name, so three variations give four names and a count of 4.
    std::vector<std::string> names { bundle.assets[lane].name.toStdString() };
    for (const auto& entry : entries)
    {
        if (entry.sample == nullptr || entry.wavetable != nullptr)
            return false;

        // Each variation is normalised and named exactly as a lane of its own.
        const auto single = OneShotBundle::fromSamples ({ entry, OneShotAsset {}, OneShotAsset {} }, {});
        if (single == nullptr)
            return false;

        bundle.roundRobin[lane].push_back (single->assets[0]);
        parts.description.add (single->identity);
        parts.legacy = false;
        names.push_back (single->assets[0].name.toStdString());
    }

    bundle.assets[lane].preview = withVariations (*bundle.assets[lane].preview,
                                                  (std::int32_t) (1 + entries.size()),
                                                  std::move (names));
    // The lane number ties the identities to their lane: the same variations moved from lane 0 to
    // lane 1 give another identity.
    parts.description.add ((int) lane);
    return true;
}

// Counts by resource address, so one sample used in all three lanes costs its bytes once.
std::size_t distinctDecodedBytes (const OneShotBundle& bundle)
{
    std::vector<const OneShotAudioResource*> seen;
    std::size_t total = 0;
    auto count = [&] (const OneShotAsset& asset)
    {
        const auto* resource = asset.resource.get();
        if (asset.sample == nullptr || resource == nullptr
            || std::find (seen.begin(), seen.end(), resource) != seen.end())
            return;
        seen.push_back (resource);
        total += resource->decodedBytes();
    };

    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
    {
        count (bundle.assets[lane]);
        for (const auto& entry : bundle.roundRobin[lane])
            count (entry);
    }
    return total;
}

std::shared_ptr<const OneShotBundle> buildEmpty()
{
    auto bundle = std::make_shared<OneShotBundle>();
    for (auto& asset : bundle->assets)
        asset.preview = makePreview (asset);
    return bundle;
}
} // namespace

std::shared_ptr<const OneShotBundle> OneShotBundle::sharedEmpty()
{
    // A local static is built once even when several threads call first.
    static const std::shared_ptr<const OneShotBundle> empty = buildEmpty();
    return empty;
}

bool OneShotBundle::holdsAudio() const noexcept
{
    return std::any_of (assets.begin(), assets.end(), [] (const OneShotAsset& a) { return a.sample != nullptr; });
}

bool OneShotBundle::hasRoundRobin() const noexcept
{
    return std::any_of (roundRobin.begin(), roundRobin.end(), [] (const auto& entries) { return ! entries.empty(); });
}

std::shared_ptr<const OneShotBundle> OneShotBundle::fromSamples (const Assets& assets, const RoundRobin& roundRobin)
{
    if (! roundRobinShapeValid (assets, roundRobin))
        return nullptr;

    // Runs after the shape check, so variations without any primary give null and not the empty
    // set.
    if (std::none_of (assets.begin(), assets.end(), [] (const OneShotAsset& a) { return a.sample != nullptr; }))
        return sharedEmpty();

    auto bundle = std::make_shared<OneShotBundle>();
    bundle->assets = assets;
    IdentityParts parts;

    for (auto& asset : bundle->assets)
    {
        if (asset.sample == nullptr)
        {
            // An empty lane keeps nothing but what the editor shows of it.
            asset.resource = nullptr;
            asset.wavetable = nullptr;
            if (asset.preview == nullptr)
                asset.preview = makePreview (asset);
            // The null entry holds the lane's place, so a sample in lane 0 and the same sample in
            // lane 1 hash differently.
            parts.description.add (juce::var());
            parts.laneSummary << "-;";
            continue;
        }

        if (! normaliseSampleAsset (asset))
            return nullptr;
        describeLane (asset, parts);
    }

    for (std::size_t lane = 0; lane < laneCount; ++lane)
        if (! roundRobin[lane].empty() && ! addRoundRobin (*bundle, lane, roundRobin[lane], parts))
            return nullptr;

    // Exactly 50331648 bytes still pass, which is 6291456 stereo frames at 8 bytes each.
    if (distinctDecodedBytes (*bundle) > maxDecodedBytes)
        return nullptr;

    // Property names, their order and the 15 decimals all enter the digest. Changing any of them
    // gives the same sounds a new identity.
    bundle->identity = sha256HexOfText (juce::JSON::toString (juce::var (parts.description), true, 15));
    if (parts.legacy)
        bundle->legacyIdentity = sha256HexOfText (parts.laneSummary);
    return bundle;
}
} // namespace vornith::state
