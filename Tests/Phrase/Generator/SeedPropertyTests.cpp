/*
 * Sends 3000 seeds per listed version through generate and requires one of two outcomes: a scene
 * in which validate finds nothing wrong, or a std::runtime_error whose text is listed here. Each
 * VersionRun row joins a version to its own message set and the categories to ask for, and becomes
 * one test of the parameterised suite. Texts are compared whole, so rewording an engine message
 * means changing its set as well. A minimum number of built scenes keeps a generator that refuses
 * everything from passing.
 */
#include "TestScenes.h"

#include "engine/Validation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tralvek;

namespace
{
// Every message a build or a check of the scene may give.
const std::set<std::string> sharedMessages {
    "Invalid category", "Invalid scene header", "Invalid harmonic timeline", "Phrase length mismatch", "Invalid swing",
    "V9 requires Chords in Part A", "Invalid FX recipe", "Role excluded from V4", "Invalid part", "Invalid V4 sound",
    "Invalid sound recipe", "Invalid modulation route", "Invalid note", "Unsorted notes", "Overlapping repeated note",
    "Historical seed does not belong to this category",
    "Historical seed does not belong to this category; use an archive address", "No valid root",
};

// A run looks only in sharedMessages and its own set, which is why texts such as "V7 no voicing"
// stand both here and in tenMessages.
const std::set<std::string> nineMessages {
    "V9 uses four bars only", "Legacy scene: use its original build", "V9 has fixed Chords/Bass/Pattern roles",
    "Locked range cannot contain this pattern", "V7 no voicing", "V9 requires Chords / Bass / Pattern",
    "Invalid V9 pattern metadata", "Pattern source/motif mismatch", "Primary harmonic timing changed",
    "Primary harmonic timeline mismatch", "Invalid pitch group", "Non-diatonic color", "Missing independent layer",
    "Note outside chord pitch group", "Note crosses harmonic color boundary", "Uncontrolled pattern density/overlap",
    "Pattern off block-local rate", "Missing block-downbeat figure", "Pattern leaves no block-end space",
    "Pattern too dense", "Voicing omits chord color", "Bass pedal/root coverage mismatch", "Bass above voicing",
    "Unexpected bass retrigger",
};

const std::set<std::string> tenMessages {
    "V9 uses four bars only", "V9 has fixed Chords/Bass/Pattern roles", "V7 no voicing",
    "Locked range cannot contain this pattern", "V10 requires independent Chords / Bass / Pattern",
    "Invalid V10 provenance", "V10 harmonic count mismatch", "V10 invalid chord-colour placement",
    "V10 arp source mismatch", "V10 harmonic timing/root changed", "V10 unrelated harmonic colours changed",
    "V10 invalid harmonic colour", "V10 voicing omits harmonic colour", "V10 bass root coverage",
    "V10 missing independent layer", "V10 chord outside pitch group", "V10 chord crosses harmonic boundary",
    "V10 held arp crosses incompatible harmony", "V10 uncontrolled passing tone", "V10 overlapping arp voices",
    "V10 unbounded arp density",
};

const std::set<std::string> elevenMessages {
    "V11 preserves complete eight-bar phrases", "V11 has fixed Chords/Bass/Pattern roles", "V11 context exceeds capacity",
    "V11 source exceeds its preserved register", "V11 chord performance exceeds capacity", "V11 empty harmonic interval",
    "V11 source polyphony cannot fit harmonic register", "V11 pattern exceeds capacity",
    "Locked range cannot contain this complete source phrase", "V11 requires eight-bar Chords / Bass / Pattern",
    "Invalid V11 provenance", "V11 source metadata mismatch", "V11 source harmony changed",
    "V11 bass must follow harmonic roots", "V11 missing independent layer", "V11 note outside normalized source key",
    "V11 incompatible held pattern", "V11 chord performance truncated", "V11 chord transposition is not an octave",
    "V11 source chord rhythm or voicing changed",
};

// Versions 12 and 13 both use this set, so it holds the category refusal of each.
const std::set<std::string> moodMessages {
    "V12 requires Emotional, Wavy, Smooth or Experimental", "V13 requires a reviewed category",
    "Mood performances use eight bars", "Unlock before changing category", "Fixed three roles", "No sources for category",
    "Context capacity", "Source register cannot fit without altering intervals", "Chord event capacity",
    "Source polyphony cannot fit harmonic register", "Pattern event capacity",
    "Locked range cannot contain complete source phrase", "Invalid mood roles", "Invalid mood provenance",
    "Mood metadata mismatch", "Source harmony changed", "Bass root mismatch", "Missing independent part",
    "Mood event must have finite gate", "Held pattern harmony mismatch", "Source chord truncation",
    "Non-octave source chord shift", "Chord performance changed",
};

const std::set<std::string> fifteenMessages {
    "V15 is additive non-Dark only", "V15 uses complete eight-bar phrases", "Unlock before changing category",
    "V15 fixed three roles", "No V15 source for category", "V15 coarse context capacity",
    "V15 source register cannot fit without changing intervals", "V15 event capacity or finite gate",
    "V15 polyphony has no compatible register", "V15 locked range cannot contain source performance",
    "Invalid V15 non-Dark roles", "Invalid V15 provenance", "V15 metadata mismatch",
    "V15 source harmonic cells changed", "V15 missing independent part", "V15 finite source gate required",
    "V15 non-octave chord shift", "V15 source chord performance changed", "V15 exact-time top/harmony mismatch",
    "V15 bass root mismatch", "V15 chord source truncated",
};

// Unused slots of categories are zero-filled, and 0 is itself a category that can be asked for, so
// categoryCount must say how many are meant: { -1, 0 } with a count of 2 leaves four zeros that
// are never read.
struct VersionRun
{
    int version;
    const std::set<std::string>* own;
    int categories[6];
    int categoryCount;
};

// Categories that a version refuses outright would drag the built count under its minimum. Version
// 12 turns down -1, 0 and 1, so it lists only 2 to 5; adding -1 would refuse one request in five
// and leave at most 2400 scenes where 2700 are needed. Version 13 leaves out -1 for the same
// reason.
const VersionRun runs[] = {
    { 9, &nineMessages, { -1, 0 }, 2 },
    { 10, &tenMessages, { -1, 0, 1, 2 }, 4 },
    { 11, &elevenMessages, { -1, 0 }, 2 },
    { 12, &moodMessages, { 2, 3, 4, 5 }, 4 },
    { 13, &moodMessages, { 0, 1, 2, 3, 4, 5 }, 6 },
    { 15, &fifteenMessages, { 1, 2, 3, 4, 5 }, 5 },
};
} // namespace

// Needs no state of its own; it exists to hand a VersionRun to the TEST_P body through GetParam.
class SeedProperty : public ::testing::TestWithParam<VersionRun>
{
};

TEST_P (SeedProperty, EverySeedBuildsASoundSceneOrFailsWithADocumentedMessage)
{
    const auto& run = GetParam();
    const int seeds = 3000;
    // Compared at the end with 3000 / 4 = 750 for version 10 and 3000 * 9 / 10 = 2700 for the
    // rest. The product comes before the division because 9 / 10 alone is 0 in integers.
    int built = 0;
    for (int i = 0; i < seeds; ++i)
    {
        Request request;
        // Unsigned arithmetic wraps at 64 bits, and the odd multiplier keeps the seeds of a run
        // distinct while spreading them over the range. Adding the version gives each run other
        // seeds: version 9 starts at 0x9E3779B97F4A7C1E.
        request.seed = 0x9E3779B97F4A7C15ull * (std::uint64_t) (i + 1) + (std::uint64_t) run.version;
        request.version = run.version;
        // Takes the categories in turn, so six of them get 500 requests each and four get 750.
        request.category = run.categories[i % run.categoryCount];
        try
        {
            const auto scene = std::make_unique<Scene> (generate (request));
            const auto messages = validate (*scene);
            // The streamed text is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE (messages.empty()) << "seed " << request.seed << ": " << messages.front();
            // A failed EXPECT does not leave the loop, so this counts scenes with messages too;
            // only a throw skips it.
            ++built;
        }
        catch (const std::runtime_error& e)
        {
            // Exceptions of other types are not caught here and reach gtest, which fails the test.
            const std::string message = e.what();
            EXPECT_TRUE (sharedMessages.count (message) == 1 || run.own->count (message) == 1)
                << "seed " << request.seed << ": " << message;
        }
    }
    // Version 10 keeps only the seeds whose harmony family matches the asked mood, so many of its
    // requests with a mood are refused; every other version builds nearly every seed.
    EXPECT_GE (built, run.version == 10 ? seeds / 4 : seeds * 9 / 10);
}

// Names the tests V9, V10 and so on instead of by index. gtest requires unique names, so a second
// row for the same version would need a different naming scheme.
INSTANTIATE_TEST_SUITE_P (Versions, SeedProperty, ::testing::ValuesIn (runs),
                          [] (const auto& info)
                          {
                              std::string name ("V");
                              name.append (std::to_string (info.param.version));
                              return name;
                          });
