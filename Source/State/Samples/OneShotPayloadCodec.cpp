/*
 * Converts a set of one-shot samples to JSON text and back. encode describes the lanes first,
 * collecting each distinct audio resource as it is met, then writes that audio ahead of the lanes.
 * decode checks size and shape, reads the audio table, then the lanes that refer to it by index,
 * gathering everything in one Reading. Audio entries are decoded on several threads but judged on
 * the calling one, in table order. decodeWavetables wraps decode and prepares a wavetable for each
 * asset.
 */
#include "State/Samples/OneShotPayloadCodec.h"

#include "Text/OutsideJson.h"
#include "State/Samples/OneShotPayloadAudio.h"
#include "State/Samples/OneShotPlaybackCodec.h"
#include "State/Samples/OneShotWavetables.h"

#include "State/Samples/OneShotPcm.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace vornith::state
{
namespace
{
using Assets = std::array<OneShotAsset, OneShotBundle::laneCount>;
using RoundRobin = std::array<std::vector<OneShotAsset>, OneShotBundle::laneCount>;
using Resources = std::vector<std::shared_ptr<const OneShotAudioResource>>;

/** Deeper than any payload the writer produces (five levels), far shallower
    than what would exhaust a worker thread's stack in the recursive parser. */
constexpr int maxNesting = 64;

std::nullptr_t fail (juce::String& error, const char* sentence)
{
    error = juce::String (juce::CharPointer_UTF8 (sentence));
    return nullptr;
}

bool refuse (juce::String& error, const char* sentence)
{
    fail (error, sentence);
    return false;
}

// Gives -1 for a value that is not an object, which can't equal an expected count. Callers compare
// for equality, so missing and extra properties are refused alike.
int propertyCount (const juce::var& value)
{
    auto* object = value.getDynamicObject();
    return object != nullptr ? object->getProperties().size() : -1;
}

//==============================================================================
// Writing

juce::var sampleDescription (const OneShotAsset& asset, int audioIndex)
{
    // The var made at the end takes shared ownership of this object. readSampleDescription expects
    // exactly these six properties, so one added here must be counted there too.
    auto* description = new juce::DynamicObject();
    description->setProperty ("name", asset.name);
    description->setProperty ("factoryId", asset.factoryId);
    description->setProperty ("rate", (double) asset.sample->sampleRate);
    description->setProperty ("root", (int) asset.sample->rootNote);
    description->setProperty ("audio", audioIndex);
    description->setProperty ("playback", OneShotPlaybackCodec::encodePlayback (asset.sample->playback));
    return juce::var (description);
}

// Resources are matched by address. Lanes using A, B and A get 0, 1 and 0, and order ends as A, B;
// encode writes the audio table in that order, so the number is the table position.
int audioIndexOf (std::vector<const OneShotAudioResource*>& order, const OneShotAudioResource* resource)
{
    const auto found = std::find (order.begin(), order.end(), resource);
    if (found != order.end())
        return (int) std::distance (order.begin(), found);
    order.push_back (resource);
    return (int) order.size() - 1;
}

void writeAudioEntry (juce::MemoryOutputStream& out, const OneShotAudioResource& resource)
{
    // Streaming the text directly avoids building the large Base64 as a separate string. The entry
    // must keep four properties, the count readAudioTable demands.
    out << "{\"frames\":" << juce::String ((juce::uint64) resource.frames()) << ",\"channels\":"
        << juce::String (resource.channels()) << ",\"sha256\":\"" << resource.sha256 << "\",\"pcm\":\"";
    const auto& stream = resource.compressedPcm();
    juce::Base64::convertToBase64 (out, stream.getData(), stream.getSize());
    out << "\"}";
}

//==============================================================================
// Reading

/** What decode has read so far. */
struct Reading
{
    int version = 0;
    Resources resources;
    // Parallel to resources, set once a lane refers to the entry. Both stay empty in version 1,
    // where no audio can be left unreferenced.
    std::vector<bool> used;
    Assets assets;
    RoundRobin roundRobin;
};

/** What one audio entry claims to decode to; 0 when it does not say in a
    usable way (its own decoding then fails). */
std::size_t claimedDecodedBytes (const juce::var& entry)
{
    const auto& frames = entry.getProperty ("frames", {});
    const auto& channels = entry.getProperty ("channels", {});
    if (! OneShotPlaybackCodec::isInteger (frames) || ! OneShotPlaybackCodec::isInteger (channels))
        return 0;
    const auto f = (juce::int64) frames;
    const auto c = (juce::int64) channels;
    // Bounding the frame count keeps the product below from overflowing. 48000 stereo frames claim
    // 48000 * 2 * 4 = 384000 bytes.
    if (f < 0 || (c != 1 && c != 2) || f > (juce::int64) OneShotPcm::maxPcmBytes)
        return 0;
    return (std::size_t) (f * c) * sizeof (float);
}

/** One decoded audio entry, or the sentence it failed with. */
struct DecodedEntry
{
    std::shared_ptr<const OneShotAudioResource> resource;
    juce::String error;
    // Holds what decodeResource threw, because an exception leaving a std::thread would end the
    // program; readAudioTable throws it again on the calling thread.
    std::exception_ptr exception;
};

/** Decodes the entries side by side: inflating and checking one sample is a
    few tens of milliseconds, and a set holds up to twelve. Threads of their
    own, joined before returning, since this runs on the host's state thread,
    on preset loading or on a sample worker itself. */
std::vector<DecodedEntry> decodeEntries (const juce::Array<juce::var>& table, int count)
{
    // Sized before any thread starts and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<DecodedEntry> decoded ((std::size_t) count);
    std::atomic<int> next { 0 };
    auto work = [&]
    {
        // The atomic counter hands each index to one thread. It overshoots count once per thread:
        // three entries and two threads leave it at 5.
        for (int i = next++; i < count; i = next++)
        {
            auto& result = decoded[(std::size_t) i];
            try
            {
                result.resource = OneShotPayloadAudio::decodeResource (table.getReference (i), result.error);
            }
            catch (...)
            {
                result.exception = std::current_exception();
            }
        }
    };

    const int hardware = (int) std::max (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works too: 12 entries on 8 hardware threads start 7
    // helpers.
    for (int i = 1; i < std::min (count, hardware); ++i)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break; // no thread to be had: this one decodes the rest
        }
    }
    work();
    // The helpers hold references to locals of this function, and destroying an unjoined thread
    // ends the program, so a failed start above breaks out of the loop rather than returning.
    for (auto& helper : helpers)
        helper.join();
    return decoded;
}

bool readAudioTable (const juce::var& root, Reading& reading, juce::String& error)
{
    const auto* table = root.getProperty ("audio", {}).getArray();
    // Three lanes with one sample each, or with up to four each in version 3.
    const int maxEntries = reading.version == 2 ? 3 : 12;
    if (table == nullptr || table->isEmpty() || table->size() > maxEntries)
        return refuse (error, "Invalid One-Shot audio table.");

    // Entries past the one that would cross the decoded limit are never
    // reached in order, so they are not decoded at all.
    int count = 0;
    std::size_t claimedBytes = 0;
    // The sum is tested before the next entry is added, so the entry that crosses the limit is
    // still counted. Against 48 MiB, entries claiming 16 MiB each stop the loop after the fourth,
    // at 64.
    while (count < table->size() && claimedBytes <= OneShotBundle::maxDecodedBytes)
    {
        // Stops at a malformed entry but still decodes those before it, since a fault among them
        // has to be reported first.
        if (propertyCount (table->getReference (count)) != 4)
            break;
        claimedBytes += claimedDecodedBytes (table->getReference (count));
        ++count;
    }

    auto decoded = decodeEntries (*table, count);

    // Judged in table order, so the first fault reported is the one a
    // reading entry by entry meets first.
    std::size_t decodedBytes = 0;
    for (int i = 0; i < table->size(); ++i)
    {
        if (propertyCount (table->getReference (i)) != 4)
            return refuse (error, "Invalid One-Shot audio entry.");

        if ((std::size_t) i >= decoded.size())
            return refuse (error, "The One-Shot set exceeds 48 MiB decoded audio.");
        auto& entry = decoded[(std::size_t) i];
        // Comes before the null test, since an entry that threw has no resource either.
        if (entry.exception != nullptr)
            std::rethrow_exception (entry.exception);
        if (entry.resource == nullptr)
        {
            error = entry.error;
            return false;
        }

        decodedBytes += entry.resource->decodedBytes();
        if (decodedBytes > OneShotBundle::maxDecodedBytes)
            return refuse (error, "The One-Shot set exceeds 48 MiB decoded audio.");
        reading.resources.push_back (std::move (entry.resource));
    }
    reading.used.assign (reading.resources.size(), false);
    return true;
}

/** Root notes outside int range become an invalid note rather than wrapping
    round into a valid one. */
std::int32_t rootNoteOf (const juce::var& value)
{
    const auto root = (juce::int64) value;
    return root >= 0 && root <= 127 ? (std::int32_t) root : -1;
}

bool readSampleDescription (const juce::var& entry, Reading& reading, OneShotAsset& asset, juce::String& error)
{
    // Version 1 has name, rate and root beside the four audio properties; later versions have the
    // six that sampleDescription writes.
    const int expectedProperties = reading.version == 1 ? 7 : 6;
    const auto& name = entry.getProperty ("name", {});
    const auto& rate = entry.getProperty ("rate", {});
    const auto& root = entry.getProperty ("root", {});
    if (propertyCount (entry) != expectedProperties || ! name.isString() || ! validAssetName (name.toString())
        || ! OneShotPlaybackCodec::isNumber (rate) || ! OneShotPlaybackCodec::isInteger (root))
        return refuse (error, "A One-Shot sample description is invalid.");

    auto sample = std::make_shared<dsp::oneshot::Sample>();
    sample->sampleRate = (double) rate;
    sample->rootNote = rootNoteOf (root);

    std::shared_ptr<const OneShotAudioResource> resource;
    juce::String factoryId;
    if (reading.version == 1)
    {
        // In version 1 the description doubles as the audio entry, and factoryId and playback keep
        // their defaults.
        resource = OneShotPayloadAudio::decodeResource (entry, error);
        if (resource == nullptr)
            return false;
    }
    else
    {
        const auto& index = entry.getProperty ("audio", {});
        const auto& factory = entry.getProperty ("factoryId", {});
        const auto count = (juce::int64) reading.resources.size();
        // The index is range-checked at 64 bits before it is used to reach into resources and
        // used.
        if (! OneShotPlaybackCodec::isInteger (index) || (juce::int64) index < 0 || (juce::int64) index >= count
            || ! factory.isString() || ! validFactoryId (factory.toString())
            || ! OneShotPlaybackCodec::decodePlayback (entry.getProperty ("playback", {}), sample->playback))
            return refuse (error, "The One-Shot playback settings or audio reference are invalid.");

        const auto i = (std::size_t) (juce::int64) index;
        reading.used[i] = true;
        resource = reading.resources[i];
        factoryId = factory.toString();
    }

    // Shares the decoded audio, so lanes naming the same entry hold one copy. valid() is asked
    // only once rate, root, playback and audio are set.
    sample->audio = resource->audio;
    if (! sample->valid())
        return refuse (error, "One-Shot tuning, rate or playback settings are invalid.");

    asset.sample = std::move (sample);
    asset.resource = std::move (resource);
    asset.name = name.toString();
    asset.factoryId = factoryId;
    asset.preview = makePreview (asset);
    return true;
}

bool readLanes (const juce::Array<juce::var>& lanes, Reading& reading, juce::String& error)
{
    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
    {
        const auto& value = lanes.getReference ((int) lane);
        // encode writes null for a lane without a sample; its asset stays default-constructed.
        if (value.isVoid())
            continue;

        juce::Array<juce::var> entries;
        if (reading.version == 3)
        {
            const auto* list = value.getArray();
            if (list == nullptr || list->isEmpty() || list->size() > 4)
                return refuse (error, "Use one to four round-robin samples per oscillator.");
            entries = *list;
        }
        else
        {
            entries.add (value);
        }

        for (int i = 0; i < entries.size(); ++i)
        {
            OneShotAsset asset;
            if (! readSampleDescription (entries.getReference (i), reading, asset, error))
                return false;
            // A list of three puts the first in assets and the other two in roundRobin, in the
            // order encode wrote them.
            if (i == 0)
                reading.assets[lane] = std::move (asset);
            else
                reading.roundRobin[lane].push_back (std::move (asset));
        }
    }
    return true;
}
} // namespace

juce::String OneShotPayloadCodec::encode (const std::shared_ptr<const OneShotBundle>& bundle)
{
    if (bundle == nullptr || bundle->identity.isEmpty())
        return {};

    // In version 3 even a lane with a single sample is written as a list.
    const int version = bundle->hasRoundRobin() ? 3 : 2;
    std::vector<const OneShotAudioResource*> order;
    juce::Array<juce::var> lanes;

    // Runs before any text is written, because it fills order and the audio table comes first in
    // the output.
    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
    {
        const auto& primary = bundle->assets[lane];
        if (primary.sample == nullptr)
        {
            lanes.add (juce::var());
            continue;
        }

        juce::Array<juce::var> descriptions;
        descriptions.add (sampleDescription (primary, audioIndexOf (order, primary.resource.get())));
        for (const auto& entry : bundle->roundRobin[lane])
            descriptions.add (sampleDescription (entry, audioIndexOf (order, entry.resource.get())));
        lanes.add (version == 2 ? descriptions.getReference (0) : juce::var (descriptions));
    }

    juce::MemoryOutputStream out;
    out << "{\"version\":" << juce::String (version) << ",\"audio\":[";
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        if (i > 0)
            out << ",";
        writeAudioEntry (out, *order[i]);
    }
    out << "],\"lanes\":" << juce::JSON::toString (juce::var (lanes), true, 15) << "}";
    return out.toUTF8();
}

std::shared_ptr<const OneShotBundle> OneShotPayloadCodec::decode (const juce::String& text, juce::String& error)
{
    error.clear();
    if (text.isEmpty())
        return OneShotBundle::sharedEmpty();
    if (text.getNumBytesAsUTF8() > maxOneShotPayloadBytes)
        return fail (error, "The One-Shot payload exceeds 65 MiB.");

    const auto root = text::parseOutsideJson (text, maxNesting);
    if (root.getDynamicObject() == nullptr)
        return fail (error, "The One-Shot payload is invalid.");

    const auto& version = root.getProperty ("version", {});
    // The pointer stays valid after the temporary var is gone, because root shares the
    // reference-counted array; root has to outlive it.
    const auto* lanes = root.getProperty ("lanes", {}).getArray();
    if (! OneShotPlaybackCodec::isInteger (version) || lanes == nullptr || lanes->size() != 3)
        return fail (error, "The One-Shot payload is invalid.");

    // Kept at 64 bits until checked, since 4294967297 would narrow to 1.
    const auto versionNumber = (juce::int64) version;
    // Version 1 has only version and lanes; the others add audio.
    if (versionNumber < 1 || versionNumber > 3 || propertyCount (root) != (versionNumber == 1 ? 2 : 3))
        return fail (error, "This One-Shot format is not supported.");

    Reading reading;
    reading.version = (int) versionNumber;
    // The table goes first because lane indexes are checked against its size.
    if (reading.version != 1 && ! readAudioTable (root, reading, error))
        return nullptr;
    if (! readLanes (*lanes, reading, error))
        return nullptr;
    // encode stores only audio that a lane refers to, so an unused entry marks the text as
    // malformed.
    if (std::find (reading.used.begin(), reading.used.end(), false) != reading.used.end())
        return fail (error, "The One-Shot payload contains unreferenced audio.");

    auto bundle = OneShotBundle::fromSamples (reading.assets, reading.roundRobin);
    if (bundle == nullptr)
        return fail (error, "The One-Shot set exceeds its supported limits.");
    return bundle;
}

std::shared_ptr<const OneShotBundle> OneShotPayloadCodec::decodeWavetables (const juce::String& text, juce::String& error)
{
    error.clear();
    // This limit is tighter than the one in decode, so it is tested before the text is parsed.
    if (text.getNumBytesAsUTF8() > maxWavetablePayloadBytes)
        return fail (error, "The custom wavetable payload exceeds 9 MiB.");

    const auto decoded = decode (text, error);
    if (decoded == nullptr)
        return nullptr;
    if (decoded->hasRoundRobin())
        return fail (error, "Round-robin sets are only supported in One-Shot mode.");

    // Works on a copy, since the decoded set is const and may be the shared empty one.
    auto assets = decoded->assets;
    for (auto& asset : assets)
        if (! OneShotWavetables::prepareWavetable (asset, error))
            return nullptr;

    // Round-robin sets were refused above, so nothing is lost by passing none.
    auto bundle = OneShotBundle::fromSamples (assets, {});
    if (bundle == nullptr)
        return fail (error, "The One-Shot set exceeds its supported limits.");
    return bundle;
}
} // namespace vornith::state
