#include "Model/AtomicSinglePolivoksModes.h"

#include <algorithm>

namespace vornith::model
{

bool AtomicSinglePolivoksModes::set (bool filter, int mode) noexcept
{
    const auto clampedMode = static_cast<std::uint32_t> (std::clamp (mode, ladder, polivoksBandPass));
    const auto shift = shiftFor (filter);
    const auto ownField = fieldMask << shift;
    const auto otherField = fieldMask << shiftFor (! filter);

    auto expected = word.load();

    for (int attempt = 0; attempt < maximumSwapAttempts; ++attempt)
    {
        // Tested again on every fresh word, so a Polivoks request loses against
        // a Polivoks model that the other filter gained in between.
        if (clampedMode > 0 && (expected & otherField) != 0)
            return false;

        const auto desired = (expected & ~ownField) | (clampedMode << shift);

        if (word.compare_exchange_strong (expected, desired))
            return true;
    }

    return false;
}

} // namespace vornith::model
