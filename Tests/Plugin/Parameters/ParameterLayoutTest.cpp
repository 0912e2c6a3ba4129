// The 506 host parameters and the six parallel tables, row by row, against the
// independently written expectations in ExpectedParameterRows.cpp.

#include "ExpectedParameterRows.h"
#include "ParameterHost.h"

#include "State/Parameters/ParameterTables.h"
#include "State/Parameters/SinglePolivoksParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace quarmelo::test;
using vornith::state::parameterCount;

// Turns the framework's list into the type the expected rows use, so that one EXPECT_EQ compares
// the count, order and spelling of the labels and prints both lists when they differ.
std::vector<std::string> toVector (const juce::StringArray& labels)
{
    std::vector<std::string> result;
    for (const auto& label : labels)
        result.push_back (label.toStdString());
    return result;
}

// Relative for large values and absolute below 1: 1300 may be off by 0.013, while 0.5 or 0 may be
// off by 0.00001. Without the floor of 1, an expected zero would allow no rounding at all.
float tolerance (float value)
{
    return 1.0e-5f * std::max (1.0f, std::abs (value));
}

// Gives each test its own host beside the shared expected rows. GoogleTest builds a new fixture
// object per test, so a test that moves parameters, as the filter model test does, leaves the
// others looking at untouched defaults.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    ParameterHost host;
    // A reference to the list returned by expectedRows(), not a copy, so that list has to outlive
    // every fixture.
    const std::vector<ExpectedRow>& expected = expectedRows();

    // Rows are counted as std::size_t here because they index vectors and tables, while the host
    // takes an int.
    juce::RangedAudioParameter& parameter (std::size_t row) const { return host.parameter (static_cast<int> (row)); }

    /** The host default in plain units, read back through the parameter's range. */
    float hostDefaultOf (std::size_t row) const
    {
        // getDefaultValue() is normalised, so it has to pass through the range to become Hz,
        // seconds or an index. The trip through a curve rounds a little, which is why callers
        // mostly compare with a tolerance.
        const auto& p = parameter (row);
        return p.convertFrom0to1 (p.getDefaultValue());
    }
};

//==============================================================================
TEST_F (ParameterLayoutTest, HostSeesEveryRowInOrderUnderTheTablesIds)
{
    // Both sizes are fatal checks: the loop uses one row number for the expected rows, the host
    // and the tables, and would read past an end if one were shorter.
    ASSERT_EQ (expected.size(), static_cast<std::size_t> (parameterCount));
    ASSERT_EQ (host.getParameters().size(), parameterCount);

    for (std::size_t row = 0; row < expected.size(); ++row)
    {
        SCOPED_TRACE ("row " + std::to_string (row));
        EXPECT_EQ (parameter (row).getParameterID().toStdString(), expected[row].id);
        // The host, the id table, the control id table and the expected rows must agree position
        // by position. A swap of two rows leaves every id present but fails here.
        EXPECT_EQ (std::string (vornith::state::parameterIds[row]), expected[row].id);
        EXPECT_EQ (vornith::preview::controlIds[row], vornith::state::parameterIds[row]);
        EXPECT_EQ (parameter (row).getParameterIndex(), static_cast<int> (row));
    }
}

TEST_F (ParameterLayoutTest, EveryParameterHasItsNameVersionLabelAndFrameworkAttributes)
{
    for (std::size_t row = 0; row < expected.size(); ++row)
    {
        const auto& want = expected[row];
        const auto& p = parameter (row);
        SCOPED_TRACE (want.id);

        // The length limit is far above any name in the rows, so the full name is compared and not
        // a shortened one.
        EXPECT_EQ (p.getName (1024).toStdString(), want.name);
        EXPECT_EQ (p.getVersionHint(), want.version);
        EXPECT_EQ (p.getLabel().toStdString(), want.label);
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_FALSE (p.isOrientationInverted());
    }
}

TEST_F (ParameterLayoutTest, EveryParameterHasItsKindRangeAndHostDefault)
{
    for (std::size_t row = 0; row < expected.size(); ++row)
    {
        const auto& want = expected[row];
        const auto& p = parameter (row);
        const auto& range = p.getNormalisableRange();
        SCOPED_TRACE (want.id);

        // Range ends and step are compared for every kind, so a choice row has to state its index
        // range and a step too, not just its labels.
        EXPECT_FLOAT_EQ (range.start, want.minimum);
        EXPECT_FLOAT_EQ (range.end, want.maximum);
        EXPECT_FLOAT_EQ (range.interval, want.interval);
        EXPECT_NEAR (hostDefaultOf (row), want.hostDefault, tolerance (want.hostDefault));

        // The range alone cannot tell a switch from a two-way choice, so each kind is also proved
        // by a cast to its parameter class.
        switch (want.kind)
        {
            case Kind::floating:
            {
                const auto* floating = dynamic_cast<const juce::AudioParameterFloat*> (&p);
                // Fatal, because the next line dereferences the pointer. It ends the whole test,
                // so later rows go unchecked until this one has the right class.
                ASSERT_NE (floating, nullptr);
                // get() is the current value, not the default, so this also shows that a newly
                // built host starts on its defaults.
                EXPECT_NEAR (floating->get(), want.hostDefault, tolerance (want.hostDefault));
                // The other curves do their mapping in conversion functions, where the skew plays
                // no part; CurvedParametersUseTheirCurve checks those by their points.
                if (want.curve == Curve::linear)
                {
                    EXPECT_NEAR (range.skew, want.skew, 1.0e-6f);
                }
                break;
            }
            case Kind::choice:
            {
                const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (toVector (choice->choices), want.labels);
                // The expected default of a choice is its index held as a float, so the cast loses
                // nothing.
                EXPECT_EQ (choice->getIndex(), static_cast<int> (want.hostDefault));
                break;
            }
            case Kind::toggle:
            {
                const auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&p);
                ASSERT_NE (toggle, nullptr);
                // Switch defaults are written as 0 or 1 in the expected rows, and the threshold
                // turns them into a bool without comparing floats for equality.
                EXPECT_EQ (toggle->get(), want.hostDefault > 0.5f);
                break;
            }
            case Kind::integer:
            {
                const auto* integer = dynamic_cast<const juce::AudioParameterInt*> (&p);
                ASSERT_NE (integer, nullptr);
                EXPECT_EQ (integer->get(), static_cast<int> (want.hostDefault));
                break;
            }
            case Kind::filterModel:
            {
                const auto* model = dynamic_cast<const vornith::state::SinglePolivoksParameter*> (&p);
                ASSERT_NE (model, nullptr);
                // The class offers its labels in two ways, as a member and through the virtual
                // call a host uses, and both have to give the same list.
                EXPECT_EQ (toVector (model->choices), want.labels);
                EXPECT_EQ (toVector (model->getAllValueStrings()), want.labels);
                break;
            }
        }
    }
}

// Each custom curve is recognised by points that only it passes through.
TEST_F (ParameterLayoutTest, CurvedParametersUseTheirCurve)
{
    for (std::size_t row = 0; row < expected.size(); ++row)
    {
        const auto& want = expected[row];
        const auto& p = parameter (row);
        SCOPED_TRACE (want.id);

        switch (want.curve)
        {
            case Curve::linear:
                break;
            case Curve::envelopeTime:
                // 0.0990099 s is 10 * 99 / 9999, the middle of the envelope time curve. A linear
                // 0..10 range would give 5 here.
                EXPECT_NEAR (p.convertFrom0to1 (0.5f), 0.0990099f, 1.0e-6f);
                EXPECT_EQ (p.convertFrom0to1 (1.0f), 10.0f);
                break;
            case Curve::envelopeAmount:
                EXPECT_EQ (p.convertFrom0to1 (0.5f), 0.0f);
                // Zero sits at 0.5, so three quarters is half of the positive side: -100 + 0.75 *
                // 200 = 50.
                EXPECT_NEAR (p.convertFrom0to1 (0.75f), 50.0f, 1.0e-4f);
                // (33.4 + 100) / 200 = 0.667. Without the snap it would be 0.6668, far outside the
                // tolerance of 0.000001.
                EXPECT_NEAR (p.convertTo0to1 (33.36f), 0.667f, 1.0e-6f); // snapped to 33.4 first
                break;
            case Curve::logHz:
                // The middle of a logarithmic range is the geometric mean of its ends. For
                // 20..20000 that is 20 * sqrt(1000) = 632.46 Hz.
                EXPECT_NEAR (p.convertFrom0to1 (0.5f), want.minimum * std::sqrt (want.maximum / want.minimum), 0.01f);
                EXPECT_FLOAT_EQ (p.convertFrom0to1 (-0.5f), want.minimum);
                break;
        }
    }
}

//==============================================================================
TEST_F (ParameterLayoutTest, TablesHoldTheirPublishedColumns)
{
    for (std::size_t row = 0; row < expected.size(); ++row)
    {
        const auto& want = expected[row];
        SCOPED_TRACE (want.id);

        // The step and default come from tableStep and tableDefault here, not from the interval
        // and hostDefault that the host test uses, because the two pairs differ in some rows.
        EXPECT_FLOAT_EQ (vornith::state::parameterMinimums[row], want.minimum);
        EXPECT_FLOAT_EQ (vornith::state::parameterMaximums[row], want.maximum);
        EXPECT_FLOAT_EQ (vornith::state::parameterSteps[row], want.tableStep);
        EXPECT_FLOAT_EQ (vornith::state::parameterDefaults[row], want.tableDefault);
    }
}

// Read from the built parameters and the production tables alone: the two may
// part only in the rows stored states were built around.
TEST_F (ParameterLayoutTest, TablesDifferFromTheHostParametersOnlyInTheKnownRows)
{
    // Rows are gathered first and compared as whole sets afterwards, so one failure message shows
    // the complete list of rows that moved.
    std::set<std::size_t> stepDifferences, defaultDifferences;

    for (std::size_t row = 0; row < static_cast<std::size_t> (parameterCount); ++row)
    {
        const auto& range = parameter (row).getNormalisableRange();
        SCOPED_TRACE (vornith::state::parameterIds[row]);

        EXPECT_FLOAT_EQ (range.start, vornith::state::parameterMinimums[row]);
        EXPECT_FLOAT_EQ (range.end, vornith::state::parameterMaximums[row]);

        // The allowance covers float noise only; the differences looked for are steps of 0.01
        // against 0.
        if (std::abs (range.interval - vornith::state::parameterSteps[row]) > 1.0e-7f)
            stepDifferences.insert (row);

        const auto hostDefault = hostDefaultOf (row);
        // The tolerance follows the size of the host default, since that number was read back
        // through a curve. At 1300 it is 0.013, well below the real difference of 300 in row 28.
        if (std::abs (hostDefault - vornith::state::parameterDefaults[row]) > tolerance (hostDefault))
            defaultDifferences.insert (row);
    }

    // Equality works in both directions: the test fails when a new row parts from the host, and
    // also when one of these rows is brought into line.
    EXPECT_EQ (stepDifferences, (std::set<std::size_t> { 4, 6, 7, 13, 15, 16, 22, 24, 25, 30 }));
    EXPECT_EQ (defaultDifferences, (std::set<std::size_t> { 28, 221, 387 }));

    for (const auto row : stepDifferences)
    {
        // In each of these rows the host moves in hundredths while the table says 0, so code that
        // reads the table must not take its step for the host's.
        EXPECT_FLOAT_EQ (parameter (row).getNormalisableRange().interval, 0.01f);
        EXPECT_EQ (vornith::state::parameterSteps[row], 0.0f);
    }

    // The three default differences are pinned by value, so changing either side fails even if the
    // row still differs.
    EXPECT_FLOAT_EQ (hostDefaultOf (28), 1300.0f);
    EXPECT_EQ (vornith::state::parameterDefaults[28], 1000.0f);
    EXPECT_EQ (hostDefaultOf (221), 1.0f);
    EXPECT_EQ (vornith::state::parameterDefaults[221], 0.0f);
    EXPECT_EQ (hostDefaultOf (387), 3.0f);
    EXPECT_EQ (vornith::state::parameterDefaults[387], 0.0f);
}

//==============================================================================
struct NamedCase
{
    // One hand-picked row: its place in host order and the id, shown name and version hint
    // expected there.
    int row;
    const char* id;
    const char* name;
    int version;
};

TEST_F (ParameterLayoutTest, GeneratedRowsShowTheirIdUnlessNamed)
{
    // Rows without a name of their own must show their id, as osc1.mode does. Matrix rows 16 and
    // 17 stand side by side with version hints 5 and 6, so the cases also catch a hint that is
    // shifted by one slot.
    const NamedCase cases[] {
        { 222, "osc1.mode", "osc1.mode", 9 },
        { 404, "matrix12.dest.semitone", "matrix12.dest.semitone", 12 },
        { 309, "lfo3.rate", "LFO 3 Rate", 10 },
        { 435, "arp.rateHz", "ARP Free Rate", 14 },
        { 119, "matrix03.depth", "Matrix 03 Depth", 5 },
        { 143, "matrix09.depth", "Matrix 09 Depth", 5 },
        { 172, "matrix16.mode", "Matrix 16 Mode", 5 },
        { 173, "matrix17.source", "Matrix 17 Source", 6 },
        { 505, "aftertouch.amount", "aftertouch.amount", 17 },
    };

    for (const auto& c : cases)
    {
        const auto& p = parameter (static_cast<std::size_t> (c.row));
        SCOPED_TRACE (c.id);
        EXPECT_EQ (p.getParameterID(), c.id);
        EXPECT_EQ (p.getName (1024), c.name);
        EXPECT_EQ (p.getVersionHint(), c.version);
    }
}

TEST_F (ParameterLayoutTest, ChoiceTextsAreTheLabelsAtTheirIndexes)
{
    // Takes the path a host takes: the index becomes a normalised value, and that value is turned
    // into text. A wrong range would pick the wrong label even if the list were right.
    const auto textAt = [this] (int row, int index)
    {
        const auto& p = parameter (static_cast<std::size_t> (row));
        return p.getText (p.convertTo0to1 (static_cast<float> (index)), 1024);
    };

    EXPECT_EQ (textAt (41, 4), "1/32");           // delay.division
    EXPECT_EQ (textAt (41, 2), "1/4");
    EXPECT_EQ (textAt (53, 11), "SILK PLATE");    // reverb.mode
    EXPECT_EQ (textAt (53, 21), "RETRO HALL");
    EXPECT_EQ (textAt (387, 0), "LINK FILTER 1 (legacy)");
    // Rows 387 and 388 give different texts for the same index 3, so the two filters cannot share
    // one list of envelope labels.
    EXPECT_EQ (textAt (387, 3), "FILTER ENV 2");  // filter 2's own envelope
    EXPECT_EQ (textAt (388, 3), "FILTER ENV 3");  // filter 3's own envelope
    EXPECT_EQ (textAt (0, 1), "Saw");
    EXPECT_EQ (textAt (9, 2), "Square 50%");
    EXPECT_EQ (textAt (18, 0), "Triangle");
    // No value has been set here, so this is the default: index 11, the same text as in the
    // earlier line for that index.
    EXPECT_EQ (parameter (53).getCurrentValueAsText(), "SILK PLATE");
}

TEST_F (ParameterLayoutTest, OnlyTheMainFilterEnvelopeAmountShowsSignedPercent)
{
    // Starts from a plain value and asks for the text with length 0, which sets no limit, so sign,
    // decimals and unit all show.
    const auto textOf = [this] (int row, float plain)
    {
        const auto& p = parameter (static_cast<std::size_t> (row));
        return p.getText (p.convertTo0to1 (plain), 0);
    };

    EXPECT_EQ (textOf (49, 0.0f), "0.0%");
    EXPECT_EQ (textOf (49, 100.0f), "+100.0%");
    EXPECT_EQ (textOf (49, -100.0f), "-100.0%");
    EXPECT_EQ (textOf (49, 25.0f), "+25.0%");
    // Typed text comes back as a normalised value and has to be converted again before it can be
    // compared with 50.
    EXPECT_NEAR (parameter (49).convertFrom0to1 (parameter (49).getValueForText ("+50%")), 50.0f, 1.0e-4f);
    EXPECT_NEAR (parameter (49).convertFrom0to1 (parameter (49).getValueForText ("50")), 50.0f, 1.0e-4f);

    // These two rows write 25 as "25.0", with no plus sign and no percent, and their label is
    // empty, so a host that appends the label adds no unit either.
    for (const int plainNumberRow : { 213, 378 })
    {
        SCOPED_TRACE (plainNumberRow);
        EXPECT_EQ (textOf (plainNumberRow, 25.0f), "25.0");
        EXPECT_EQ (textOf (plainNumberRow, -12.5f), "-12.5");
        EXPECT_TRUE (parameter (static_cast<std::size_t> (plainNumberRow)).getLabel().isEmpty());
    }
}

TEST_F (ParameterLayoutTest, PhasePositionsShowDegrees)
{
    for (const int row : { 218, 220, 316 })
    {
        const auto& p = parameter (static_cast<std::size_t> (row));
        SCOPED_TRACE (p.getParameterID());
        // The first argument of getText is normalised: 1.0 is the full 360 degrees and 0.25 is a
        // quarter turn, 90.
        EXPECT_EQ (p.getText (1.0f, 0), "360.0 degrees");
        EXPECT_EQ (p.getText (0.25f, 0), "90.0 degrees");
        // Reading must accept the degree sign as well as the word, although the text shown uses
        // the word.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (juce::CharPointer_UTF8 ("90\xc2\xb0"))), 90.0f, 1.0e-4f);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText ("90 Degrees")), 90.0f, 1.0e-4f);
    }
}

TEST_F (ParameterLayoutTest, FilterModelsStartOnTheLadderAndShareTheWord)
{
    // The word is read before any parameter moves, so the later values can be laid to the two
    // changes below.
    EXPECT_EQ (host.modes.load(), 0u);
    EXPECT_EQ (parameter (51).getDefaultValue(), 0.0f);
    EXPECT_EQ (parameter (209).getDefaultValue(), 0.0f);

    // The order matters: filter 2 has to hold its model before filter 1 asks. The top of filter
    // 2's range is index 2, "SOVIET BP", which puts 0x8 in the shared word.
    parameter (209).setValueNotifyingHost (1.0f);
    EXPECT_EQ (host.modes.load(), 0x8u);
    EXPECT_EQ (parameter (209).getCurrentValueAsText(), "SOVIET BP");

    parameter (51).setValueNotifyingHost (0.5f);
    EXPECT_EQ (host.modes.load(), 0x8u) << "filter 1 refused while filter 2 holds a Polivoks model";
    // The refusal must reach the parameter tree too: filter 1 still reads 0 and filter 2 keeps
    // index 2. Otherwise the stored value and the word would name different models.
    EXPECT_EQ (host.tree.getRawParameterValue ("filter.mode")->load(), 0.0f);
    EXPECT_EQ (host.tree.getRawParameterValue ("filter2.mode")->load(), 2.0f);
}

} // namespace
