/*
 * Writes parameter values as decimal text and reads numbers back, whatever locale the host has
 * set. formatParameterValue clamps the value, then sends stepped parameters to formatOnGrid and
 * the others to formatContinuous. Both read their own text back, because rounding in print can
 * leave the range even when the value was inside it.
 */
#include "State/Presets/PresetValueFormat.h"

#include "State/Parameters/ParameterTables.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <string>

namespace vornith::state
{
namespace
{
std::string printFixed (double value, int decimals)
{
    char buffer[128];
    // to_chars writes no terminating zero, so the string is built up to the returned end pointer.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
    return { buffer, result.ptr };
}

std::string printSignificant (double value, int digits)
{
    char buffer[128];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, digits);
    return { buffer, result.ptr };
}

double readBack (const std::string& text)
{
    double value = 0.0;
    std::from_chars (text.data(), text.data() + text.size(), value);
    return value;
}

std::string formatOnGrid (double value, double minimum, double maximum, float step)
{
    const double grid = step >= 0.5f ? 1.0 : step >= 0.05f ? 0.1 : 0.01;
    const int decimals = step >= 0.5f ? 0 : step >= 0.05f ? 1 : 2;
    // Grid points count from the minimum, not from zero. With minimum -12 and grid 0.1, -3.26
    // gives n = 87 and prints "-3.3".
    auto n = std::llround ((value - minimum) / grid);
    const auto print = [&] { return printFixed (static_cast<double> (n) * grid + minimum, decimals); };
    auto text = print();

    // A minimum with more decimals than are printed can round below itself: 0.004 prints as
    // "0.00", so n goes up to 1 and gives "0.01". The cap on n keeps the loop finite.
    while (readBack (text) < minimum && n < (1LL << 40))
    {
        ++n;
        text = print();
    }

    // The same at the top: with minimum 0, maximum 0.78 and grid 0.1, 0.78 first prints "0.8",
    // then steps down to "0.7".
    while (readBack (text) > maximum && n > 0)
    {
        --n;
        text = print();
    }

    return text;
}

std::string formatContinuous (double value, double minimum, double maximum)
{
    auto text = printSignificant (value, 9);
    const auto back = readBack (text);

    // Nine digits identify a float but may fall just outside a bound: a minimum of 0.1f is
    // 0.10000000149, printed as 0.100000001. Seventeen digits give back the exact double.
    if (back < minimum || back > maximum)
        text = printSignificant (value, 17);

    return text;
}
} // namespace

juce::String formatParameterValue (int index, float value)
{
    // An index outside the table is pulled to the first or last row.
    const auto row = static_cast<size_t> (juce::jlimit (0, parameterCount - 1, index));
    const auto minimum = static_cast<double> (parameterMinimums[row]);
    const auto maximum = static_cast<double> (parameterMaximums[row]);
    const auto step = parameterSteps[row];

    // A value that is not a number has no place in the range; it is stored
    // as the minimum rather than as text no reader accepts.
    const auto finite = std::isfinite (value) ? static_cast<double> (value)
                                              : (std::isinf (value) && value > 0 ? maximum : minimum);
    const auto clamped = juce::jlimit (minimum, maximum, finite);

    return juce::String (step > 0.0f ? formatOnGrid (clamped, minimum, maximum, step)
                                     : formatContinuous (clamped, minimum, maximum));
}

bool parseWholeNumber (const juce::String& text, double& result)
{
    // strtod in the "C" locale whatever locale the host set: a German host
    // must not turn "0.5" into 0.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    const std::string bytes = text.toStdString();

    // Empty text must be refused here, since strtod would consume nothing and the end test below
    // would pass.
    if (bytes.empty() || cLocale == static_cast<locale_t> (nullptr))
        return false;

    char* end = nullptr;
    result = strtod_l (bytes.c_str(), &end, cLocale);
    // Trailing characters fail, as in "1.5x", though `result` has been overwritten by then. strtod
    // also takes "inf" and "nan", so true does not promise a finite number.
    return end == bytes.c_str() + bytes.size();
}
} // namespace vornith::state
