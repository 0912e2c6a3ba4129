// The bundle's output, bit for bit: each render below goes through the built
// VST3 bundle as a DAW loads it, and the digest of its float samples (exact:
// FNV-1a 64 over every sample's bits, with the sample count) must match the
// one pinned in pinned-digests.txt beside this file. Moving code around must
// not change a single bit; a deliberate change of the sound updates the pins.
//
// The renders: the reference patches exactly as the bundle benchmarks and the
// instruction run play them (eight held notes, 50 blocks to start the voices,
// then the measured blocks), the demo that `quarmelo-host render` plays by
// default, and one pass of each mood's One Note phrase as `quarmelo-host
// onenote` plays it (fixed seed, C3 held, two seconds of release).
// plugin_block_instructions <run> 400 prints the same digest as a reference
// run's pin, so a failing run can be taken apart there sample by sample.
//
// A deliberate change of sound: Tests/EndToEnd/Identity/update-pinned-digests.sh
// <build dir> rewrites the pins from the renders as they now are (it runs this
// program with QUARMELO_PRINT_DIGESTS set, which makes every test print its
// render's line of the pin file after "pin: "). A failure names the render and
// prints its new line too.

#include "BundleFixture.h"

#include "AudioDigest.h"
#include "NoteSequences.h"
#include "OneNoteSessions.h"
#include "ReferenceRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace quarmelo::test
{
namespace
{
constexpr double rate = 48000.0;

// The reference runs in the benchmarks' own blocks; the demo and One Note in
// the blocks the demo script renders them with.
constexpr int referenceBlockSize = 256;
constexpr int referenceStartBlocks = 50;
constexpr int referenceMeasuredBlocks = 400;
constexpr int songBlockSize = 512;

/** A render's digest and its loudest sample: a pin of silence or of broken
    numbers would guard nothing. */
struct Heard
{
    host::AudioDigest digest;
    float peak = 0.0f;
    bool finite = true;

    void add (const float* samples, int count)
    {
        digest.add (samples, count);
        for (int i = 0; i < count; ++i)
        {
            finite = finite && std::isfinite (samples[i]);
            peak = std::max (peak, std::abs (samples[i]));
        }
    }

    void add (const juce::AudioBuffer<float>& audio)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
            add (audio.getReadPointer (c), audio.getNumSamples());
    }
};

struct Pin
{
    std::int64_t samples = 0;
    std::uint64_t digest = 0;
};

/** Lines of "name samples digest-in-hex"; '#' starts a comment. */
std::map<std::string, Pin> readPins()
{
    std::map<std::string, Pin> pins;
    juce::StringArray lines;
    lines.addLines (juce::File (QUARMELO_PINNED_DIGESTS).loadFileAsString());
    for (const auto& line : lines)
    {
        const auto content = line.upToFirstOccurrenceOf ("#", false, false).trim();
        juce::StringArray fields;
        fields.addTokens (content, " \t", {});
        fields.removeEmptyStrings();
        if (fields.size() == 3)
            pins[fields[0].toStdString()] = { fields[1].getLargeIntValue(),
                                               (std::uint64_t) fields[2].getHexValue64() };
    }
    return pins;
}

juce::String pinLine (const std::string& name, const host::AudioDigest& digest)
{
    return juce::String (name).paddedRight (' ', 36) + " " + juce::String (digest.samples()).paddedLeft (' ', 8)
           + " " + juce::String::toHexString ((juce::int64) digest.value()).paddedLeft ('0', 16);
}

class BundleOutputIdentity : public BundleTest, public ::testing::WithParamInterface<std::string>
{
protected:
    /** The eight reference notes held through the run's start and measured
        blocks, every block's left then right channel in the digest. */
    Heard renderReferenceRun (const std::string& text)
    {
        host::ReferenceRun run;
        EXPECT_TRUE (host::parseReferenceRun (text, run)) << text;
        auto session = loadFresh (rate, referenceBlockSize);
        juce::String error;
        if (session == nullptr || ! host::applyReferencePatch (*session, run.patch, host::referenceRunAdditions (run), error))
        {
            ADD_FAILURE() << "Cannot set up " << text << ": " << error;
            return {};
        }

        Heard heard;
        juce::AudioBuffer<float> buffer (2, referenceBlockSize);
        host::holdReferenceNotes (session->instance(), buffer, referenceStartBlocks);
        juce::MidiBuffer midi;
        for (int i = 0; i < referenceMeasuredBlocks; ++i)
        {
            host::playReferenceBlock (*session, buffer, midi, i, run.performance);
            heard.add (buffer.getReadPointer (0), referenceBlockSize);
            heard.add (buffer.getReadPointer (1), referenceBlockSize);
        }
        return heard;
    }

    /** The four chords (Am F C G) through the default sound. */
    Heard renderDemo()
    {
        auto session = loadFresh (rate, songBlockSize);
        if (session == nullptr)
            return {};
        const auto sequence = host::demoChordProgression (rate);
        Heard heard;
        heard.add (session->render (sequence.events, sequence.lengthInSamples, songBlockSize));
        return heard;
    }

    /** C3 held for one pass of the mood's phrase, then released. */
    Heard renderOneNote (const std::string& moodName)
    {
        host::OneNoteChoice choice;
        choice.mood = host::oneNoteMoodByName (moodName);
        EXPECT_GE (choice.mood, 0) << moodName;
        const auto phrase = host::makeOneNoteSession (choice);

        auto session = loadFresh (rate, songBlockSize);
        juce::String error;
        if (session == nullptr || ! host::restoreOneNoteSession (*session, phrase.text, error))
        {
            ADD_FAILURE() << "Cannot switch One Note on: " << error;
            return {};
        }
        const double loopSeconds = phrase.loopQuarterNotes * 60.0 / session->playHead().getTempo();
        Heard heard;
        heard.add (host::renderHeldKey (*session, 48, loopSeconds, 2.0, songBlockSize));
        return heard;
    }

    Heard renderNamed (const std::string& name)
    {
        if (name == "demo")
            return renderDemo();
        if (name.rfind ("onenote-", 0) == 0)
            return renderOneNote (name.substr (8));
        return renderReferenceRun (name);
    }
};

TEST_P (BundleOutputIdentity, RendersThePinnedBits)
{
    const auto& name = GetParam();
    const auto heard = renderNamed (name);
    const auto& digest = heard.digest;
    if (std::getenv ("QUARMELO_PRINT_DIGESTS") != nullptr)
        std::cout << "pin: " << pinLine (name, digest) << std::endl;

    const auto pins = readPins();
    const auto pinned = pins.find (name);
    ASSERT_NE (pinned, pins.end()) << "No pin for " << name << " in " << QUARMELO_PINNED_DIGESTS
                                   << "; its current line is:\n" << pinLine (name, digest);
    EXPECT_TRUE (heard.finite) << name;
    EXPECT_GT (heard.peak, 0.001f) << name << " is silent";
    EXPECT_TRUE (digest.samples() == pinned->second.samples && digest.value() == pinned->second.digest)
        << "The bundle's output for " << name << " changed. If the change of sound is meant, its pin becomes:\n"
        << pinLine (name, digest);
}

std::string testNameFor (const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (const char c : info.param)
        name += std::isalnum ((unsigned char) c) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P (ReferencePatches, BundleOutputIdentity,
                          ::testing::Values ("simple", "heavy", "worst", "default", "heavy+modulation",
                                             "worst+modulation+age+performance", "default+performance"),
                          testNameFor);

INSTANTIATE_TEST_SUITE_P (Songs, BundleOutputIdentity,
                          ::testing::Values ("demo", "onenote-dark", "onenote-emotional", "onenote-wavy",
                                             "onenote-smooth", "onenote-cinematic"),
                          testNameFor);
} // namespace
} // namespace quarmelo::test
