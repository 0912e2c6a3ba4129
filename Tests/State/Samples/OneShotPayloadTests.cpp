/*
 * Checks that One-Shot sets survive being written and read back, and that the written text keeps
 * one fixed layout. Most tests start from richSet, which mixes shared audio, non-default playback
 * settings and, on request, round-robin variations, then encode it and decode the result. They
 * compare identities, sample data and the text itself, down to spacing and number format, so a
 * change to the writer shows up here even if the reader would still accept it. Further tests cover
 * old version 1 text, reuse of audio already in memory, and wavetables.
 */
#include "SamplesTestSupport.h"

#include "State/Samples/OneShotPcm.h"
#include "State/Samples/OneShotState.h"

#include <gtest/gtest.h>

using namespace quarmelo::test::samples;
using vornith::state::OneShotAsset;
using vornith::state::OneShotBundle;
using vornith::state::OneShotState;

namespace
{
std::shared_ptr<const OneShotBundle> richSet (bool withRoundRobin)
{
    // Quotes need escaping in JSON and the accented letters take two bytes each in UTF-8, so the
    // name exercises both on the way out and back.
    auto shared = makeUserAsset (700, 2, 11, juce::String (juce::CharPointer_UTF8 ("Glocken \xc3\xa9t\xc3\xa9 \"1\"")));
    // The copy keeps the same audio resource under another name, so lanes 0 and 1 must end up
    // sharing one table entry.
    auto second = shared;
    second.name = "same audio";
    // A fresh copy of the sample, so that its playback settings can be changed before the asset is
    // made from it.
    auto trimmed = std::make_shared<Sample> (*makeSample (900, 1, 12, 44100.0, 48));
    trimmed->playback = { 0.125, 0.875, 0.25, 0.75, 0.3, true, 2 };
    auto third = vornith::state::makeAsset (trimmed, "trimmed");
    third.factoryId = "factory:pluck:7";

    std::array<std::vector<OneShotAsset>, 3> roundRobin;
    // Lane 2 gets one new sound and one that lane 0 already uses, so a variation has to refer back
    // to an existing table entry.
    if (withRoundRobin)
        roundRobin[2] = { makeUserAsset (300, 1, 13, "rr1"), shared };
    return OneShotState::fromSamples ({ shared, second, third }, roundRobin);
}
} // namespace

TEST (OneShotPayload, EmptySetsWriteAndReadTheEmptyText)
{
    EXPECT_TRUE (OneShotState::encode (nullptr).isEmpty());
    EXPECT_TRUE (OneShotState::encode (OneShotBundle::sharedEmpty()).isEmpty());

    juce::String error = "stale";
    // Compares pointers: empty text gives the one shared empty set, not a new one. It is not null,
    // which is kept for failures, and the stale error has to be cleared.
    EXPECT_EQ (OneShotState::decode ({}, error), OneShotBundle::sharedEmpty());
    EXPECT_TRUE (error.isEmpty());
    error = "stale";
    EXPECT_EQ (OneShotState::decodeWavetables ({}, error), OneShotBundle::sharedEmpty());
    EXPECT_TRUE (error.isEmpty());
}

TEST (OneShotPayload, RoundTripIsByteForByte)
{
    for (const bool withRoundRobin : { false, true })
    {
        const auto bundle = richSet (withRoundRobin);
        ASSERT_NE (bundle, nullptr);
        const auto text = OneShotState::encode (bundle);

        juce::String error;
        const auto decoded = OneShotState::decode (text, error);
        ASSERT_NE (decoded, nullptr) << error;
        EXPECT_EQ (decoded->identity, bundle->identity);
        EXPECT_EQ (decoded->legacyIdentity, bundle->legacyIdentity);

        // Encoding the decoded set again must give the same bytes, so compressed audio, table
        // order, escaping and number format all have to be stable.
        const auto again = OneShotState::encode (decoded);
        EXPECT_EQ (again.getNumBytesAsUTF8(), text.getNumBytesAsUTF8());
        EXPECT_EQ (std::memcmp (again.toRawUTF8(), text.toRawUTF8(), text.getNumBytesAsUTF8()), 0);

        // The decoded set plays the same floats under the same names.
        for (std::size_t lane = 0; lane < 3; ++lane)
        {
            EXPECT_EQ (decoded->assets[lane].sample->audio->left, bundle->assets[lane].sample->audio->left);
            EXPECT_EQ (decoded->assets[lane].sample->playback.loopMode, bundle->assets[lane].sample->playback.loopMode);
            EXPECT_EQ (decoded->assets[lane].name, bundle->assets[lane].name);
            EXPECT_EQ (decoded->assets[lane].factoryId, bundle->assets[lane].factoryId);
        }
        // Counts the variations only; the lane's own sample is held in assets.
        EXPECT_EQ (decoded->roundRobin[2].size(), withRoundRobin ? 2u : 0u);
    }
}

TEST (OneShotPayload, WrittenTextHasTheFixedLayout)
{
    const auto plain = richSet (false);
    const auto text = OneShotState::encode (plain);
    const auto& first = *plain->assets[0].resource;
    const auto& third = *plain->assets[2].resource;

    // The table part is written without spaces and in order of first use: lanes 0 and 1 give entry
    // 0 and lane 2 gives entry 1, two entries for three lanes.
    const auto expectedStart = "{\"version\":2,\"audio\":[{\"frames\":700,\"channels\":2,\"sha256\":\"" + first.sha256
                             + "\",\"pcm\":\""
                             + juce::Base64::toBase64 (first.compressedPcm().getData(), first.compressedPcm().getSize())
                             + "\"},{\"frames\":900,\"channels\":1,\"sha256\":\"" + third.sha256 + "\",\"pcm\":\"";
    EXPECT_TRUE (text.startsWith (expectedStart)) << "lanes 0 and 1 share audio entry 0";

    // Starts after the bracket that closes the audio table and drops the root's closing brace,
    // leaving just the lanes array. Unlike the table, it is written with a space after colons and
    // commas.
    const auto lanesPart = text.fromFirstOccurrenceOf ("],\"lanes\":", false, false).dropLastCharacters (1);
    EXPECT_TRUE (text.endsWith ("}"));
    EXPECT_TRUE (lanesPart.startsWith ("[{\"name\": "));
    EXPECT_TRUE (lanesPart.contains ("\"name\": \"same audio\", \"factoryId\": \"\", \"rate\": 48000.0, \"root\": 60, "
                                     "\"audio\": 0, \"playback\": {\"start\": 0.0, \"end\": 1.0, \"loopStart\": 0.0, "
                                     "\"loopEnd\": 1.0, \"loopFade\": 0.0, \"reverse\": false, \"loopMode\": 0}}"));
    EXPECT_TRUE (lanesPart.contains ("\"factoryId\": \"factory:pluck:7\", \"rate\": 44100.0, \"root\": 48, \"audio\": 1, "
                                     "\"playback\": {\"start\": 0.125, \"end\": 0.875, \"loopStart\": 0.25, "
                                     "\"loopEnd\": 0.75, \"loopFade\": 0.3, \"reverse\": true, \"loopMode\": 2}}"));

    const auto rr = OneShotState::encode (richSet (true));
    EXPECT_TRUE (rr.startsWith ("{\"version\":3,"));
    const auto rrLanes = juce::JSON::parse (rr.fromFirstOccurrenceOf ("\"lanes\":", false, false).dropLastCharacters (1));
    ASSERT_TRUE (rrLanes.isArray());
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_TRUE (rrLanes[lane].isArray()) << "every lane of a version 3 payload is an array";
    // The lane's own sample comes first, followed by its two variations.
    EXPECT_EQ (rrLanes[2].size(), 3);
    EXPECT_EQ ((int) rrLanes[2][2]["audio"], 0) << "the variation reuses lane 0's audio";
}

TEST (OneShotPayload, VersionOneLanesCarryTheirOwnAudio)
{
    const auto pcm = floatBytes ({ 0.25f, -0.25f, 0.5f });
    // A version 1 lane holds its audio directly and has no factory id or playback settings, so the
    // reader must supply defaults for both. The digest is again that of the raw float bytes.
    const auto lane = "{\"name\": \"old\", \"rate\": 22050, \"root\": 50, \"frames\": 3, \"channels\": 1, \"sha256\": \""
                    + vornith::state::OneShotPcm::sha256Hex (pcm) + "\", \"pcm\": \"" + pcmBase64 (pcm) + "\"}";
    const auto text = "{\"version\": 1, \"lanes\": [null, " + lane + ", null]}";

    juce::String error;
    const auto bundle = OneShotState::decode (text, error);
    ASSERT_NE (bundle, nullptr) << error;
    const auto& asset = bundle->assets[1];
    ASSERT_NE (asset.sample, nullptr);
    EXPECT_TRUE (asset.factoryId.isEmpty());
    EXPECT_EQ (asset.sample->rootNote, 50);
    EXPECT_EQ (asset.sample->sampleRate, 22050.0);
    EXPECT_EQ (asset.sample->audio->left, (std::vector<float> { 0.25f, -0.25f, 0.5f }));
    EXPECT_TRUE (vornith::dsp::oneshot::validPlaybackSettings (asset.sample->playback));
    EXPECT_EQ (asset.sample->playback.end, 1.0);
    // Old text is only read: writing the set again gives version 2, not version 1.
    EXPECT_TRUE (OneShotState::encode (bundle).startsWith ("{\"version\":2,"));
}

TEST (OneShotPayload, ReadingKnownAudioReusesTheInternedResource)
{
    const auto bundle = richSet (false);
    const auto text = OneShotState::encode (bundle);
    juce::String error;
    const auto first = OneShotState::decode (text, error);
    const auto second = OneShotState::decode (text, error);
    ASSERT_NE (second, nullptr);
    // These compare pointers, not contents. While the original set is alive, decoding its text
    // must find the audio already in memory instead of making a second copy.
    EXPECT_EQ (first->assets[0].resource, bundle->assets[0].resource);
    EXPECT_EQ (second->assets[2].resource, bundle->assets[2].resource);
    EXPECT_EQ (second->assets[2].sample->audio, bundle->assets[2].sample->audio);
}

TEST (OneShotPayload, IntegerRateIsAcceptedAndAnExactLimitSetReads)
{
    // The writer always puts a decimal point in the rate, but text with a plain integer must be
    // read as well.
    const auto text = OneShotState::encode (richSet (false)).replace ("\"rate\": 48000.0", "\"rate\": 48000");
    juce::String error;
    EXPECT_NE (OneShotState::decode (text, error), nullptr) << error;

    // Three lanes of 16 MiB each use the audio table up to its 48 MiB.
    const auto full = makeUserAsset (4194304, 1, 21, "full");
    // Each sample is as large as one may be: 4194304 floats x 4 bytes = 16777216 bytes, exactly 16
    // MiB.
    const auto oneEntry = OneShotState::encode (OneShotState::fromSamples ({ full, full, full }, {}));
    ASSERT_TRUE (oneEntry.isNotEmpty());
    EXPECT_NE (OneShotState::decode (oneEntry, error), nullptr) << error;
}

TEST (OneShotPayload, WavetablesAreBuiltForEveryLaneAndRoundTrip)
{
    std::vector<float> frames (4096);
    // Two frames of 2048 samples: the first holds one sine cycle, the second three, so swapped or
    // repeated frames would be noticed.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) (i % 2048) / 2048.0 * (i < 2048 ? 1 : 3));
    auto sample = std::make_shared<Sample>();
    sample->audio = std::make_shared<AudioData> (AudioData { frames, {} });
    auto asset = vornith::state::makeAsset (sample, "morph.wav");
    juce::String error;
    // Has to come before the set is built, as it fills in asset.wavetable, which is compared with
    // the decoded one below.
    ASSERT_TRUE (OneShotState::prepareWavetable (asset, error));

    const auto set = OneShotState::fromSamples ({ OneShotAsset {}, asset, OneShotAsset {} }, {});
    const auto text = OneShotState::encode (set);
    const auto decoded = OneShotState::decodeWavetables (text, error);
    ASSERT_NE (decoded, nullptr) << error;
    ASSERT_NE (decoded->assets[1].wavetable, nullptr);
    EXPECT_EQ (decoded->assets[1].wavetable->frames, 2u);
    // The text has no field for the wavetable, so the decoder rebuilds it from the audio and must
    // arrive at the same data.
    EXPECT_EQ (decoded->assets[1].wavetable->data, asset.wavetable->data);
    // An empty lane gets no wavetable, and its presence is no reason to refuse the set.
    EXPECT_EQ (decoded->assets[0].wavetable, nullptr);
    EXPECT_EQ (OneShotState::encode (decoded), text);
    EXPECT_EQ (decoded->identity, set->identity);
}
