// Feeds four corners (eight doubles, any bits: NaN, infinities, huge and
// near-degenerate values) and a canvas size to DisplayPlane::fromQuad. A
// plane that is accepted must lie inside the canvas, have a finite inverse,
// and map its own corners back onto the corners of the content square.

#include "UI/Skin/DisplayPlane.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t cornerBytes = 8 * sizeof (double);

    if (size < cornerBytes + 2 * sizeof (std::int32_t))
        return 0;

    double values[8];
    std::memcpy (values, data, cornerBytes);
    std::int32_t canvas[2];
    std::memcpy (canvas, data + cornerBytes, sizeof (canvas));
    const juce::Point<int> canvasSize { (int) (1 + std::abs (canvas[0] % 8192)), (int) (1 + std::abs (canvas[1] % 8192)) };

    vornith::skin::native::DisplayQuad quad;

    for (size_t k = 0; k < 4; ++k)
        quad[k] = { values[2 * k], values[2 * k + 1] };

    try
    {
        const auto plane = vornith::skin::native::DisplayPlane::fromQuad ("display", quad, canvasSize);

        if (plane.bounds.getX() < 0 || plane.bounds.getY() < 0 || plane.bounds.getRight() > canvasSize.x
            || plane.bounds.getBottom() > canvasSize.y)
            __builtin_trap();

        for (const auto entry : plane.inverse)
            if (! std::isfinite (entry))
                __builtin_trap();

        const juce::Point<double> square[4] { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };

        for (size_t k = 0; k < 4; ++k)
        {
            const auto back = plane.contentPointAt (quad[k]);

            // Loose: an accepted quad may be nearly degenerate.
            if (! (std::abs (back.x - square[k].x) < 1e-3 && std::abs (back.y - square[k].y) < 1e-3))
                __builtin_trap();
        }
    }
    catch (const std::runtime_error&)
    {
    }

    return 0;
}
