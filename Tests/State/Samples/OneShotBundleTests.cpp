/*
 * Checks how one-shot sets are built from three lanes of assets: which samples, names and totals
 * are accepted, how equal audio is shared, and what identities and previews are derived. Most
 * tests make assets with makeUserAsset or makeAsset and pass them to build, where a null result
 * means the set was refused, so the tables of cases compare that result with an expected flag.
 * Samples and audio are shared through pointers to const, so a test that needs a variant copies
 * the object, changes the copy and puts it back into an asset. The last test goes further and
 * sends a set through encode and decode.
 */
#include "SamplesTestSupport.h"

#include "State/Samples/OneShotBundle.h"
#include "State/Samples/OneShotPcm.h"
#include "State/Samples/OneShotState.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace quarmelo::test::samples;
using vornith::state::makeAsset;
using vornith::state::OneShotAsset;
using vornith::state::OneShotBundle;
using vornith::state::OneShotState;

namespace
{
// The list may hold fewer than three primaries; lanes left out end up empty, as if a blank
// OneShotAsset had been given. The index into roundRobin is the lane the variations belong to.
// Returns null when the set breaks a rule.
std::shared_ptr<const OneShotBundle> build (std::vector<OneShotAsset> primaries,
                                            std::array<std::vector<OneShotAsset>, 3> roundRobin = {})
{
    return OneShotState::fromSamples (lanes (std::move (primaries)), roundRobin);
}

// Copies the Sample but not its floats: the copy still points at the same audio. A test that
// changes audio must copy the AudioData as well and store the new pointer.
std::shared_ptr<Sample> copyOf (const std::shared_ptr<const Sample>& sample)
{
    return std::make_shared<Sample> (*sample);
}

juce::String sha256Of (const juce::String& text)
{
    return vornith::state::sha256HexOfText (text);
}
} // namespace

TEST (OneShotBundle, ThreeEmptyLanesAlwaysGiveTheSharedEmptySet)
{
    const auto first = build ({});
    // Blank assets written out and lanes left out altogether must lead to the same result.
    const auto second = build ({ OneShotAsset {}, OneShotAsset {}, OneShotAsset {} });
    ASSERT_NE (first, nullptr);
    // These compare pointers, so both builds must return the one shared object and not merely sets
    // with equal content.
    EXPECT_EQ (first, second);
    EXPECT_EQ (first, OneShotBundle::sharedEmpty());
    EXPECT_TRUE (first->identity.isEmpty());
    EXPECT_TRUE (first->legacyIdentity.isEmpty());
    for (const auto& asset : first->assets)
    {
        // An empty lane still has a preview, so its readers find a root note of 60 and hasSample
        // false instead of a null pointer.
        ASSERT_NE (asset.preview, nullptr);
        EXPECT_FALSE (asset.preview->hasSample);
        EXPECT_EQ (asset.preview->rootNote, 60);
    }
}

TEST (OneShotBundle, RoundRobinCountsAndPlacement)
{
    const auto primary = makeUserAsset (64, 1, 1, "kick.wav");
    std::vector<OneShotAsset> three { makeUserAsset (64, 1, 2, "a"), makeUserAsset (64, 1, 3, "b"),
                                      makeUserAsset (64, 1, 4, "c") };

    // Three variations beside the primary is the most a lane takes, four samples in all.
    const auto accepted = build ({ primary }, { three, {}, {} });
    ASSERT_NE (accepted, nullptr);
    ASSERT_EQ (accepted->roundRobin[0].size(), 3u);
    // The primary's preview speaks for the whole lane: 1 primary + 3 variations = 4, with the
    // primary's name first. A variation's own preview counts just itself.
    EXPECT_EQ (accepted->assets[0].preview->variationCount, 4);
    EXPECT_EQ (accepted->assets[0].preview->variationNames,
               (std::vector<std::string> { "kick.wav", "a", "b", "c" }));
    EXPECT_EQ (accepted->roundRobin[0][0].preview->variationCount, 1);

    auto four = three;
    four.push_back (makeUserAsset (64, 1, 5, "d"));
    EXPECT_EQ (build ({ primary }, { four, {}, {} }), nullptr) << "four variations";
    // The one primary sits in lane 0, so the three variations given for lane 1 have nothing to
    // vary and the whole set is refused.
    EXPECT_EQ (build ({ primary }, { std::vector<OneShotAsset> {}, three, std::vector<OneShotAsset> {} }), nullptr) << "variations under an empty lane";

    auto withTable = three;
    withTable[0].wavetable = std::make_shared<vornith::dsp::CustomWavetable>();
    EXPECT_EQ (build ({ primary }, { withTable, {}, {} }), nullptr) << "a variation with a wavetable";
}

TEST (OneShotBundle, SampleRulesTable)
{
    struct Case
    {
        const char* what;
        // Held as a function so that the sample is made when its row is run, and rows built by
        // withRate and withRoot can share one shape.
        std::function<std::shared_ptr<const Sample>()> make;
        bool accepted;
    };

    auto withRate = [] (double rate) { return [rate] { return makeSample (64, 1, 1, rate); }; };
    auto withRoot = [] (int root) { return [root] { return makeSample (64, 1, 1, 48000.0, root); }; };

    // The limits are tested in pairs on both sides of the edge: 2 frames pass and 1 fails, 8000
    // and 384000 Hz pass while 7999 and 384001 fail, and root 127 passes while 128 fails. NaN has
    // a row of its own because it compares false with both ends of a range.
    const Case cases[] = {
        { "stereo channels of different length",
          [] {
              auto sample = copyOf (makeSample (64, 2, 1));
              // The audio gets its own copy before the right channel loses a frame, leaving 64
              // frames on the left and 63 on the right.
              auto audio = std::make_shared<AudioData> (*sample->audio);
              audio->right.pop_back();
              sample->audio = audio;
              return std::shared_ptr<const Sample> (sample);
          },
          false },
        { "one frame", [] { return makeSample (1); }, false },
        { "two frames", [] { return makeSample (2); }, true },
        { "7999 Hz", withRate (7999.0), false },
        { "8000 Hz", withRate (8000.0), true },
        { "384000 Hz", withRate (384000.0), true },
        { "384001 Hz", withRate (384001.0), false },
        { "NaN rate", withRate (std::numeric_limits<double>::quiet_NaN()), false },
        { "root 127", withRoot (127), true },
        { "root 128", withRoot (128), false },
        { "root -1", withRoot (-1), false },
        { "loopStart equal to loopEnd",
          [] {
              auto sample = copyOf (makeSample (64));
              // A loop of no length is refused here; the builder does not widen it to a usable
              // range.
              sample->playback.loopStart = 0.5;
              sample->playback.loopEnd = 0.5;
              return std::shared_ptr<const Sample> (sample);
          },
          false },
    };

    for (const auto& c : cases)
    {
        // Through an asset the builder has not seen, so the rules are checked
        // where a set is built.
        OneShotAsset asset;
        asset.sample = c.make();
        asset.name = "x";
        EXPECT_EQ (build ({ asset }) != nullptr, c.accepted) << c.what;
    }
}

TEST (OneShotBundle, NameAndFactoryIdRules)
{
    struct Case
    {
        juce::String name;
        juce::String factoryId;
        bool accepted;
    };
    // Lengths are inclusive limits: 160 characters for a name and 256 for a factory id. A name
    // must not be empty, while an empty factory id is fine. Line breaks are refused in both
    // fields.
    const Case cases[] = {
        { juce::String::repeatedString ("n", 160), {}, true },
        { juce::String::repeatedString ("n", 161), {}, false },
        { {}, {}, false },
        { "two\nlines", {}, false },
        { "carriage\rreturn", {}, false },
        { "kick", juce::String::repeatedString ("f", 256), true },
        { "kick", juce::String::repeatedString ("f", 257), false },
        { "kick", "id\nwith break", false },
    };

    for (const auto& c : cases)
    {
        auto asset = makeUserAsset (64, 1, 1, "x");
        // The fields are changed after the asset was made, so it is the set builder that has to
        // check them.
        asset.name = c.name;
        asset.factoryId = c.factoryId;
        EXPECT_EQ (build ({ asset }) != nullptr, c.accepted) << c.name.length() << " / " << c.factoryId.length();
    }
}

TEST (OneShotBundle, AssetValuesMustStayWithinSixtyFour)
{
    struct Case
    {
        float value;
        bool accepted;
    };
    // The limit of 64 is inclusive in both directions. Floats just above 64 lie less than 0.00001
    // apart, so 64.0001f remains a different value and tests the edge itself.
    const Case cases[] = { { 64.0f, true },
                           { -64.0f, true },
                           { 64.0001f, false },
                           { std::numeric_limits<float>::infinity(), false },
                           { std::numeric_limits<float>::quiet_NaN(), false } };

    for (const auto& c : cases)
    {
        auto sample = copyOf (makeSample (16));
        auto audio = std::make_shared<AudioData> (*sample->audio);
        // One value in the middle of 16 frames decides the outcome, so a check of the first or
        // last frame would not be enough.
        audio->left[7] = c.value;
        sample->audio = audio;
        const auto asset = makeAsset (sample, "loud");
        EXPECT_EQ (asset.sample != nullptr, c.accepted) << c.value;
        // A refusal leaves the returned asset blank in these fields too, so a caller can test the
        // sample pointer alone and will not find a half-filled asset.
        if (! c.accepted)
        {
            EXPECT_EQ (asset.resource, nullptr);
            EXPECT_EQ (asset.preview, nullptr);
            EXPECT_TRUE (asset.name.isEmpty());
        }
    }
}

// The two assets are made separately from the same arguments, so their floats are equal but start
// out as separate allocations. Making the second must find the resource of the first and redirect
// its sample to that audio.
TEST (OneShotBundle, EqualAudioIsInternedOnceAndSamplesArePointedAtIt)
{
    const auto first = makeUserAsset (500, 2, 42, "one");
    const auto second = makeUserAsset (500, 2, 42, "two");
    ASSERT_NE (first.sample, nullptr);
    ASSERT_NE (second.sample, nullptr);
    EXPECT_EQ (first.resource, second.resource);
    EXPECT_EQ (second.sample->audio, first.resource->audio) << "the duplicate floats are released";

    // The stored block is the zlib form of the interleaved PCM and the digest
    // is that of the PCM itself.
    const auto pcm = vornith::state::OneShotPcm::interleave (*first.sample->audio);
    EXPECT_EQ (first.resource->sha256, vornith::state::OneShotPcm::sha256Hex (pcm));
    EXPECT_EQ (vornith::state::OneShotPcm::inflate (first.resource->compressedPcm(), pcm.getSize() + 1), pcm);
    const auto* header = static_cast<const unsigned char*> (first.resource->compressedPcm().getData());
    // In a zlib header the first two bytes, read as a big-endian number, are a multiple of 31. For
    // example 0x78 0x9C is 30876 = 31 * 996. The low four bits of the first byte name the method,
    // and 8 is deflate.
    EXPECT_EQ ((header[0] * 256 + header[1]) % 31, 0) << "a zlib header";
    EXPECT_EQ (header[0] & 0x0f, 8) << "deflate";
}

TEST (OneShotBundle, SetBuildingRebuildsAnAssetWhoseResourceIsNotItsAudio)
{
    auto asset = makeUserAsset (300, 1, 7, "lane");
    auto foreign = makeUserAsset (300, 1, 8, "other");
    // The asset now claims a resource that describes other audio. Left as it is, its digest and
    // tables would belong to a different sound than the one its sample plays.
    asset.resource = foreign.resource;
    asset.factoryId = "factory:bells";
    asset.wavetable = std::make_shared<vornith::dsp::CustomWavetable>();

    const auto bundle = build ({ asset });
    ASSERT_NE (bundle, nullptr);
    const auto& normalised = bundle->assets[0];
    // The sample wins over the resource: the builder derives a new resource from the sample's own
    // audio and keeps the factory id.
    EXPECT_EQ (normalised.resource->audio, normalised.sample->audio);
    EXPECT_NE (normalised.resource, foreign.resource);
    EXPECT_EQ (normalised.factoryId, "factory:bells");
    // The id was set after the asset's first preview had been made, so finding it here shows that
    // the preview was made again as well.
    EXPECT_EQ (normalised.preview->factoryId, "factory:bells");
    EXPECT_EQ (normalised.wavetable, nullptr) << "a rebuilt asset carries no wavetable";
}

TEST (OneShotBundle, DistinctDecodedAudioIsLimitedToFortyEightMiB)
{
    // 4194304 mono frames of 4 bytes are 16 MiB, so three different samples of this size come to
    // exactly 48 MiB.
    constexpr std::size_t fullMono = 4194304;
    const auto a = makeUserAsset (fullMono, 1, 1, "a");
    const auto b = makeUserAsset (fullMono, 1, 2, "b");
    const auto c = makeUserAsset (fullMono, 1, 3, "c");
    ASSERT_NE (c.sample, nullptr);

    EXPECT_NE (build ({ a, b, c }), nullptr) << "exactly 48 MiB";
    // Five entries but two distinct audio blocks, so 32 MiB are counted and not 80.
    EXPECT_NE (build ({ a, a, b }, { std::vector<OneShotAsset> { a, b }, {}, {} }), nullptr)
        << "shared audio counts once";
    // Two mono frames add 2 * 4 = 8 bytes. That is also the shortest sample the builder accepts,
    // which makes this the smallest step over the limit.
    EXPECT_EQ (build ({ a, b, c }, { std::vector<OneShotAsset> { makeUserAsset (2, 1, 4, "d") }, {}, {} }), nullptr)
        << "eight bytes more";
}

TEST (OneShotBundle, IdentityIsTheDigestOfTheLaneDescriptions)
{
    auto sample = copyOf (makeSample (4, 1, 3, 44100.0, 62));
    // Both ends move together so that the loop still lies inside the trimmed range.
    sample->playback.end = 0.75;
    sample->playback.loopEnd = 0.75;
    auto asset = makeAsset (sample, "Bell \"A\"");
    ASSERT_NE (asset.resource, nullptr);
    asset.factoryId = "lib:1";

    // Lane 0 is blank and lane 2 is left out; both must appear as null, so the position in the
    // list tells which lane a sample is in.
    const auto bundle = build ({ OneShotAsset {}, asset });
    ASSERT_NE (bundle, nullptr);

    // The digest covers this text byte for byte. Key order, the space after colons and commas,
    // 44100.0 with its decimal part and the escaped quotes in the name all matter; changing one of
    // them changes the identity of sets that already exist.
    const auto expected = "[null, {\"hash\": \"" + asset.resource->sha256
                        + "\", \"frames\": 4, \"channels\": 1, \"rate\": 44100.0, \"root\": 62, "
                          "\"name\": \"Bell \\\"A\\\"\", \"factoryId\": \"lib:1\", \"playback\": {\"start\": 0.0, "
                          "\"end\": 0.75, \"loopStart\": 0.0, \"loopEnd\": 0.75, \"loopFade\": 0.0, "
                          "\"reverse\": false, \"loopMode\": 0}}, null]";
    EXPECT_EQ (bundle->identity, sha256Of (expected));
    EXPECT_EQ (bundle->identity.length(), 64);
    EXPECT_TRUE (bundle->legacyIdentity.isEmpty()) << "a factory id and trimmed playback";
}

TEST (OneShotBundle, IdentityFollowsEveryField)
{
    const auto base = makeUserAsset (64, 1, 5, "base");
    const auto variation = makeUserAsset (64, 1, 6, "var");
    // Each case below changes one thing about the primary or the variation and is compared with
    // this set.
    const auto reference = build ({ base }, { std::vector<OneShotAsset> { variation }, {}, {} });
    ASSERT_NE (reference, nullptr);
    EXPECT_EQ (build ({ base }, { std::vector<OneShotAsset> { variation }, {}, {} })->identity, reference->identity)
        << "equal inputs, equal identity";

    // Puts a changed copy of the sample into the asset and leaves the original alone. The audio
    // pointer stays the same, so the audio digest is equal and a new identity can come only from
    // the changed field.
    auto withSample = [] (OneShotAsset asset, const std::function<void (Sample&)>& change)
    {
        auto sample = copyOf (asset.sample);
        change (*sample);
        asset.sample = sample;
        return asset;
    };

    struct Case
    {
        const char* what;
        OneShotAsset primary;
        OneShotAsset variation;
    };
    auto renamed = base;
    renamed.name = "other";
    auto factory = base;
    factory.factoryId = "f";
    auto renamedVariation = variation;
    renamedVariation.name = "var2";

    // The start row moves loopStart too, which keeps the loop from beginning before the trim. The
    // last two rows change the variation alone, since variations must count towards the identity
    // as primaries do.
    const Case cases[] = {
        { "name", renamed, variation },
        { "factory id", factory, variation },
        { "rate", withSample (base, [] (Sample& s) { s.sampleRate = 44100.0; }), variation },
        { "root", withSample (base, [] (Sample& s) { s.rootNote = 61; }), variation },
        { "start", withSample (base, [] (Sample& s) { s.playback.start = 0.1; s.playback.loopStart = 0.1; }), variation },
        { "loop fade", withSample (base, [] (Sample& s) { s.playback.loopFade = 0.5; }), variation },
        { "reverse", withSample (base, [] (Sample& s) { s.playback.reverse = true; }), variation },
        { "loop mode", withSample (base, [] (Sample& s) { s.playback.loopMode = 2; }), variation },
        { "variation name", base, renamedVariation },
        { "variation root", base, withSample (variation, [] (Sample& s) { s.rootNote = 40; }) },
    };

    for (const auto& c : cases)
    {
        const auto changed = build ({ c.primary }, { std::vector<OneShotAsset> { c.variation }, {}, {} });
        ASSERT_NE (changed, nullptr) << c.what;
        EXPECT_NE (changed->identity, reference->identity) << c.what;
    }
}

TEST (OneShotBundle, LegacyIdentityOnlyForPlainUserSets)
{
    const auto plain = makeUserAsset (64, 1, 9, "plain.wav");
    const auto bundle = build ({ plain });
    ASSERT_NE (bundle, nullptr);
    // The older form lists digest, rate, root and name with colons between them and ends each lane
    // with a semicolon; an empty lane is a dash. It has no place for a factory id, playback
    // settings or variations.
    const auto summary = plain.resource->sha256 + ":" + juce::String (48000.0) + ":60:plain.wav;-;-;";
    EXPECT_EQ (bundle->legacyIdentity, sha256Of (summary));

    auto factory = plain;
    factory.factoryId = "lib";
    auto looped = plain;
    auto loopedSample = copyOf (plain.sample);
    loopedSample->playback.loopMode = 1;
    looped.sample = loopedSample;

    // Each of these sets has one thing the older text cannot express, so the field stays empty;
    // otherwise two different sets could share one legacy identity.
    EXPECT_TRUE (build ({ factory })->legacyIdentity.isEmpty());
    EXPECT_TRUE (build ({ looped })->legacyIdentity.isEmpty());
    EXPECT_TRUE (build ({ plain }, { std::vector<OneShotAsset> { makeUserAsset (64, 1, 10, "v") }, {}, {} })
                     ->legacyIdentity.isEmpty());
}

TEST (OneShotBundle, PreviewDurationAndTables)
{
    // 48000 frames at 48000 Hz last exactly one second.
    const auto second = makeUserAsset (48000, 1, 1, "second");
    EXPECT_DOUBLE_EQ (second.preview->durationSeconds, 1.0);
    EXPECT_TRUE (second.preview->hasSample);
    EXPECT_EQ (second.preview->name, "second");

    // 100 frames over 256 columns: every column covers exactly one frame.
    auto audio = std::make_shared<AudioData>();
    // The ramp runs from -1.0 at frame 0 through 0.0 at frame 50 to 0.98 at frame 99, so a column
    // that reads the wrong frame shows a different value.
    for (int i = 0; i < 100; ++i)
        audio->left.push_back ((float) (i - 50) / 50.0f);
    auto sample = std::make_shared<Sample>();
    sample->audio = audio;
    const auto asset = makeAsset (sample, "ramp");
    ASSERT_NE (asset.sample, nullptr);

    for (std::uint64_t c = 0; c < 256; ++c)
    {
        // The integer division picks the frame: columns 0 to 2 give 0, column 3 gives 300 / 256 =
        // 1, and column 255 gives 25500 / 256 = 99.
        const float value = asset.sample->audio->left[100 * c / 256];
        // The range of a column takes in zero, so a positive frame has a minimum of 0 and a
        // negative one a maximum of 0.
        EXPECT_EQ (asset.preview->overviewMinimum[c], std::min (value, 0.0f)) << c;
        EXPECT_EQ (asset.preview->overviewMaximum[c], std::max (value, 0.0f)) << c;
    }
    EXPECT_EQ (asset.preview->detailMaximum, asset.resource->detailMaximum);
    // Revisions grow as previews are made, so the later preview can be told from the earlier one.
    EXPECT_GT (asset.preview->revision, second.preview->revision);
}

TEST (OneShotBundle, DetailColumnsOfAStereoSampleTakeInBothChannels)
{
    auto audio = std::make_shared<AudioData>();
    audio->left.assign (8192, 0.25f);
    audio->right.assign (8192, -0.5f);
    // The peak sits in the very last frame, so it is lost if rounding makes the last column stop
    // short.
    audio->left[8191] = 0.9f;
    auto sample = std::make_shared<Sample>();
    sample->audio = audio;
    const auto asset = makeAsset (sample, "stereo");
    ASSERT_NE (asset.resource, nullptr);

    // The minimum comes from the right channel and the maximum from the left, within the same
    // column.
    EXPECT_EQ (asset.resource->detailMinimum[0], -0.5f);
    EXPECT_EQ (asset.resource->detailMaximum[0], 0.25f);
    EXPECT_EQ (asset.resource->detailMaximum[4095], 0.9f);
    EXPECT_EQ (asset.resource->overviewMaximum[255], 0.9f);
}

TEST (OneShotBundle, ImportedAudioIsCompressedOnceWhenFirstAskedAndCountedTheSameBeforeAndAfter)
{
    using vornith::state::OneShotPcm;
    // These two outlive the block below, while the asset and its resource do not. Were the
    // resource still alive, decoding could be handed the interned import and not one read from the
    // payload.
    juce::String payload;
    std::size_t storedSize = 0;
    {
        const auto asset = makeUserAsset (700, 2, 41, "later");
        const auto& resource = *asset.resource;
        // The uncompressed size is 700 * 2 * 4 = 5600 bytes, and the bound is the most that
        // compressing it can take.
        const auto bound = OneShotPcm::compressedBound (700 * 2 * sizeof (float));
        EXPECT_EQ (resource.compressedBytesEstimate(), bound) << "the undo history counts the most it can take";

        // Several savers at once wait for one compression and see one block.
        std::vector<const juce::MemoryBlock*> seen (4, nullptr);
        std::vector<std::thread> savers;
        for (std::size_t i = 0; i < seen.size(); ++i)
            savers.emplace_back ([&seen, &resource, i] { seen[i] = &resource.compressedPcm(); });
        for (auto& saver : savers)
            saver.join();
        for (const auto* block : seen)
            EXPECT_EQ (block, seen[0]);

        juce::MemoryBlock expected;
        ASSERT_TRUE (OneShotPcm::compress (OneShotPcm::interleave (*asset.sample->audio), expected));
        EXPECT_EQ (*seen[0], expected) << "the same bytes as compressing at import";
        // A steady figure matters to whoever adds and later subtracts it: if it shrank on
        // compression, the two would no longer cancel out.
        EXPECT_EQ (resource.compressedBytesEstimate(), bound) << "the estimate does not move once compressed";

        payload = OneShotState::encode (OneShotState::fromSamples (lanes ({ asset }), {}));
        storedSize = expected.getSize();
    }

    // Read back once the imported copy is gone: the stream arrives with the
    // audio and is counted at its own size.
    juce::String error;
    const auto decoded = OneShotState::decode (payload, error);
    ASSERT_NE (decoded, nullptr) << error;
    // The decoded resource already has its stream, so its exact size is known and the bound is not
    // used.
    EXPECT_EQ (decoded->assets[0].resource->compressedBytesEstimate(), storedSize);
    EXPECT_EQ (decoded->assets[0].resource->compressedPcm().getSize(), storedSize);
}
