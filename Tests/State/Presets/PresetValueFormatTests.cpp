/*
 * Checks how a parameter value becomes preset text and how number text is read back. Each
 * formatting test first looks up a row by step and range in the parameter tables, so it depends on
 * the kind of parameter and not on a fixed index. The row index then goes to the formatter, which
 * clamps and rounds by that row's limits. The parser is checked on its own and as the way back
 * from formatted text.
 */
#include "State/Presets/PresetValueFormat.h"

#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

namespace
{
using namespace vornith::state;

/** The first parameter row with the given step and minimum, or -1. */
int rowWith (float step, std::function<bool (float, float)> range)
{
    // Steps are compared exactly, so the caller must pass the same float literal the table holds,
    // such as 0.1f.
    for (int i = 0; i < parameterCount; ++i)
        if (parameterSteps[static_cast<size_t> (i)] == step
            && range (parameterMinimums[static_cast<size_t> (i)], parameterMaximums[static_cast<size_t> (i)]))
            return i;

    return -1;
}

TEST (PresetValueFormat, SteppedValuesLieOnTheirGrid)
{
    const auto tenths = rowWith (0.1f, [] (float lo, float hi) { return lo == 20.0f && hi == 2000.0f; });
    const auto whole = rowWith (1.0f, [] (float lo, float hi) { return lo == 0.0f && hi >= 7.0f; });
    const auto hundredths = rowWith (0.01f, [] (float lo, float hi) { return lo == -50.0f && hi == 50.0f; });
    // A row that is not found gives -1, which would index outside the tables, so the test stops
    // here.
    ASSERT_GE (tenths, 0);
    ASSERT_GE (whole, 0);
    ASSERT_GE (hundredths, 0);

    EXPECT_EQ (formatParameterValue (tenths, 375.0f), "375.0");
    // A step of 0.1 gives one decimal and the nearest tenth: 112.34 goes down to 112.3 and 112.36
    // up to 112.4.
    EXPECT_EQ (formatParameterValue (tenths, 112.34f), "112.3");
    EXPECT_EQ (formatParameterValue (tenths, 112.36f), "112.4");
    // Values outside the range are clamped to its ends, 20 and 2000, and still carry the step's
    // decimal.
    EXPECT_EQ (formatParameterValue (tenths, 5000.0f), "2000.0");
    EXPECT_EQ (formatParameterValue (tenths, -1.0f), "20.0");
    // A half rounds up, so 2.5 gives 3 while 2.49 gives 2. A step of 1 writes no decimal point.
    EXPECT_EQ (formatParameterValue (whole, 2.5f), "3");
    EXPECT_EQ (formatParameterValue (whole, 2.49f), "2");
    EXPECT_EQ (formatParameterValue (whole, -4.0f), "0");
    EXPECT_EQ (formatParameterValue (hundredths, -7.0f), "-7.00");
    EXPECT_EQ (formatParameterValue (hundredths, 12.345678f), "12.35");
    EXPECT_EQ (formatParameterValue (hundredths, -50.0f), "-50.00");
}

TEST (PresetValueFormat, ContinuousValuesKeepNineSignificantDigits)
{
    const auto level = rowWith (0.0f, [] (float lo, float hi) { return lo == 0.0f && hi > 1.25f && hi < 1.26f; });
    const auto pan = rowWith (0.0f, [] (float lo, float hi) { return lo == -100.0f && hi == 100.0f; });
    ASSERT_GE (level, 0);
    ASSERT_GE (pan, 0);

    EXPECT_EQ (formatParameterValue (level, 0.71320194f), "0.71320194");
    // The nearest float to -33.3333333 is about -33.33333206, which nine digits show as
    // -33.3333321.
    EXPECT_EQ (formatParameterValue (pan, -33.3333333f), "-33.3333321");
    EXPECT_EQ (formatParameterValue (pan, 0.0f), "0");
    EXPECT_EQ (formatParameterValue (pan, 150.0f), "100");

    // The range's top, printed with 9 digits, reads back above the float
    // maximum, so the value is written with 17.
    const auto top = static_cast<double> (parameterMaximums[static_cast<size_t> (level)]);
    const auto text = formatParameterValue (level, parameterMaximums[static_cast<size_t> (level)]);
    double back = 0.0;
    ASSERT_TRUE (parseWholeNumber (text, back));
    EXPECT_LE (back, top);
    EXPECT_GE (back, top - 1.0e-9);
}

TEST (PresetValueFormat, NumbersAreWrittenAndReadTheSameWhateverTheLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // returned.
    const auto* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";

    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    const auto tenths = rowWith (0.1f, [] (float lo, float hi) { return lo == 20.0f && hi == 2000.0f; });
    EXPECT_EQ (formatParameterValue (tenths, 375.0f), "375.0");

    // Under a decimal comma, a parser that followed the locale would stop at the point and not
    // read 0.5.
    double value = 0.0;
    EXPECT_TRUE (parseWholeNumber ("0.5", value));
    EXPECT_EQ (value, 0.5);
    // The checks above are EXPECTs, so a failure still reaches this line and the locale does not
    // leak into later tests.
    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (PresetValueFormat, WholeNumbersOnly)
{
    double value = 0.0;
    EXPECT_TRUE (parseWholeNumber ("17", value));
    EXPECT_EQ (value, 17.0);
    EXPECT_TRUE (parseWholeNumber ("-1e-3", value));
    EXPECT_EQ (value, -0.001);
    // The whole text must be a number: a trailing letter, an empty string and a lone space are all
    // refused.
    EXPECT_FALSE (parseWholeNumber ("0.5x", value));
    EXPECT_FALSE (parseWholeNumber ("", value));
    EXPECT_FALSE (parseWholeNumber (" ", value));
}
} // namespace
