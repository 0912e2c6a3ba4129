// Feeds projection objects to the effects projection checks and, for
// grounded views, to the drop marker geometry. An input is one flag byte
// (bit 0: version 3 presentation checks, bit 1: compute the marker), the
// canvas as two 16-bit little-endian sizes, then the JSON text. A crash,
// hang or sanitizer report is a finding; so is a marker that leaves the
// canvas once the checks have passed.

#include "UI/Skin/EffectsProjection.h"
#include "UI/Skin/SkinFileReads.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;

    const bool r17 = (data[0] & 1) != 0;
    const bool marker = (data[0] & 2) != 0;
    const juce::Point<int> canvas (data[1] | (data[2] << 8), data[3] | (data[4] << 8));
    const auto projection = vornith::skin::native::parseSkinJson (juce::MemoryBlock (data + 5, size - 5));

    try
    {
        vornith::skin::native::effects::validateEntries (projection, canvas, r17);

        if (! marker)
            return 0;

        const auto geometry = vornith::skin::native::effects::computeMarkerGeometry (projection, canvas);
        const auto& bounds = geometry.bounds;

        if (bounds.getX() < 0 || bounds.getY() < 0 || bounds.getRight() > canvas.x || bounds.getBottom() > canvas.y
            || ! std::isfinite (geometry.lineStart.x) || geometry.leftArmEnd != geometry.rightArmStart)
            __builtin_trap();
    }
    catch (const std::runtime_error&)
    {
    }

    return 0;
}
