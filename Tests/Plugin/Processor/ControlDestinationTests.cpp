/*
 * Checks how a control finds the modulation destination it drives, from the matching of single
 * patterns up to the processor's own answer. A parameter id is turned into its index in the
 * parameter table, and that index, cast to a control, is put to the processor through both its
 * direct and its cached lookup. Small tables made inside the tests then check the matching rules
 * apart from the real rows. Throughout, a destination is a row index and -1 means there is none.
 */
#include "Preview/ControlDestinations.h"
#include "State/Parameters/ParameterTables.h"
#include "Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using vornith::dsp::mod::ModulationDestination;
using vornith::preview::Control;

// The position in the id table doubles as the control's number, which is why callers may cast the
// result to Control. An unknown id gives -1, which must be ruled out before the cast.
int controlIndexOf (std::string_view id)
{
    for (size_t i = 0; i < vornith::state::parameterIds.size(); ++i)
        if (vornith::state::parameterIds[i] == id)
            return (int) i;
    return -1;
}

struct DestinationCase
{
    const char* parameterId;
    int expectedDestination;
};

class ProcessorDestinations : public ::testing::TestWithParam<DestinationCase>
{
protected:
    // Static because the test framework builds a new fixture object for each case. One processor
    // is made for the whole suite and released at its end, so the cases must not change its state.
    static inline std::unique_ptr<VornithAudioProcessor> processor;
    static void SetUpTestSuite() { processor = std::make_unique<VornithAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }
};

TEST_P (ProcessorDestinations, ControlsMapToTheirDestinationRow)
{
    const auto& c = GetParam();
    const int control = controlIndexOf (c.parameterId);
    ASSERT_GE (control, 0) << c.parameterId;

    EXPECT_EQ (processor->destinationIndexForControl ((Control) control), c.expectedDestination);
    // The cached answer must agree with the direct one, so a change to the mapping has to reach
    // both.
    EXPECT_EQ (processor->cachedDestinationForControl (control), c.expectedDestination);
}

INSTANTIATE_TEST_SUITE_P (Rows, ProcessorDestinations, ::testing::Values (
    DestinationCase { "filter.frequency", 0 },
    DestinationCase { "filter.resonance", 1 },
    // An oscillator's own row wins over the pattern row that also matches it.
    DestinationCase { "osc1.level", 7 },
    DestinationCase { "osc3.level", 9 },
    DestinationCase { "osc2.semitone", 69 },
    DestinationCase { "osc1.pan", 43 },
    DestinationCase { "osc3.wavetable.position", 63 },
    DestinationCase { "master.output", 42 },
    DestinationCase { "aftertouch.amount", 109 },
    // Controls that drive no destination.
    DestinationCase { "osc1.type", -1 },
    DestinationCase { "matrix01.depth", -1 },
    DestinationCase { "filter.mode", -1 }));

// A control number outside the set must give -1 from both lookups instead of being used as an
// index. The cached one takes a plain int, so a negative number is tried there too.
TEST (ProcessorDestinationRange, ControlsBeyondTheSetHaveNoDestination)
{
    auto owner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *owner;
    EXPECT_EQ (processor.destinationIndexForControl ((Control) 506), -1);
    EXPECT_EQ (processor.destinationIndexForControl ((Control) 65535), -1);
    EXPECT_EQ (processor.cachedDestinationForControl (506), -1);
    EXPECT_EQ (processor.cachedDestinationForControl (-1), -1);
}

// With osc12 the star takes the 1, and the remaining "2.semitone" no longer fits ".semitone". The
// rest of the id has to match to its end, which is why the plural "semitones" fails.
TEST (DestinationPatterns, OneStarStandsForExactlyOneDigit)
{
    struct Case { std::string_view pattern, id; bool matches; };
    const Case cases[] = {
        { "osc*.semitone", "osc2.semitone", true },
        { "osc*.semitone", "osc9.semitone", true },
        { "osc*.semitone", "oscA.semitone", false },
        { "osc*.semitone", "osc12.semitone", false },
        { "osc*.semitone", "osc1.semitones", false },
        { "osc*.level", "osc1.pan", false },
        { "osc1.level", "osc1.level", false }, // no star: not a pattern
    };
    for (const auto& c : cases)
        EXPECT_EQ (vornith::preview::destinationPatternMatches (c.pattern, c.id), c.matches)
            << c.pattern << " vs " << c.id;
}

TEST (DestinationPatterns, ExactRowsWinAndPatternsCatchTheRest)
{
    // The pattern row stands before the exact row on purpose. A search that took the first match
    // would answer 0 for osc1.level, where the exact row 1 has to win.
    const std::array<ModulationDestination, 3> rows { {
        { "ALL LEVELS", "osc*.level", true, 3, 1.0f, 0.0f, 1.0f, { 9, 10, 11 } },
        { "FIRST LEVEL", "osc1.level", true, 0, 0.5f, 0.0f, 1.0f, { 9, -1, -1 } },
        { "CUTOFF", "filter.frequency", true, 1, 4.0f, 20.0f, 20000.0f, { 0, -1, -1 } },
    } };

    EXPECT_EQ (vornith::preview::destinationForParameterId ("osc1.level", rows), 1);
    EXPECT_EQ (vornith::preview::destinationForParameterId ("osc2.level", rows), 0);
    EXPECT_EQ (vornith::preview::destinationForParameterId ("filter.frequency", rows), 2);
    EXPECT_EQ (vornith::preview::destinationForParameterId ("filter.drive", rows), -1);
}
} // namespace
