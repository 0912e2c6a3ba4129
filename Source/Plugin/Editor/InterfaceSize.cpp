/*
 * Applies a chosen interface scale: computes the window size in integer arithmetic, resizes, then
 * records the resulting width in the view word and as the default.
 */
#include "Plugin/Editor/InterfaceSize.h"

#include "Plugin/Editor/ViewWordRules.h"

#include <cmath>

namespace vornith::plugin::interfacesize
{
int roundedQuotientTiesToEven (std::int64_t numerator, std::int64_t denominator) noexcept
{
    const auto quotient = numerator / denominator;
    // Comparing twice the remainder with the denominator finds ties without fractions: 7 / 2 goes
    // to 4, while 151250 / 100 stays at 1512.
    const auto twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1) != 0))
        return (int) (quotient + 1);
    return (int) quotient;
}

juce::Point<int> windowSizeFor (float scale) noexcept
{
    const auto percent = (std::int64_t) std::lround ((double) scale * 100.0);
    return { roundedQuotientTiesToEven (baseWidth * percent, 100),
             roundedQuotientTiesToEven (baseHeight * percent, 100) };
}

void apply (juce::Component& window, float scale, const Effects& effects)
{
    const auto size = windowSizeFor (scale);
    window.setSize (size.x, size.y);

    // Read back after resizing, since the window may not take the exact size asked for.
    const int width = window.getWidth();
    if (effects.readViewWord && effects.writeViewWord)
        if (const auto word = viewword::withEditorWidth (effects.readViewWord(), width))
            effects.writeViewWord (*word);

    // A missing saveDefaultWidth counts as not saved, so the notice still appears.
    const bool saved = effects.saveDefaultWidth && effects.saveDefaultWidth (width);
    if (! saved && effects.showNotice)
        effects.showNotice (defaultNotSavedNotice, defaultNotSavedNoticeMs);
}
} // namespace vornith::plugin::interfacesize
