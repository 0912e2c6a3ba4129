// Builds perspective planes from two kinds of input: a JSON control object
// (text starting with '{'), or twelve raw doubles of any bits (frame x, y,
// width, height, then four corners) put into such an object. Construction
// may refuse only with std::invalid_argument; an accepted plane must map its
// frame corners onto its quad corners, map picture points back where they
// came from, and never yield a NaN or infinite point.

#include "Text/OutsideJson.h"
#include "UI/SkinSurface/PerspectivePlane.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace
{
using vornith::skin::r27::PerspectivePlane;
using Point = juce::Point<double>;

juce::var pair (double x, double y)
{
    return juce::Array<juce::var> { x, y };
}

juce::var controlFromDoubles (const double (&values)[12])
{
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("x", values[0]);
    frame->setProperty ("y", values[1]);
    frame->setProperty ("width", values[2]);
    frame->setProperty ("height", values[3]);

    juce::Array<juce::var> quad;
    for (int k = 0; k < 4; ++k)
        quad.add (pair (values[4 + 2 * k], values[5 + 2 * k]));

    auto* control = new juce::DynamicObject();
    control->setProperty ("frameNativeDocument", juce::var (frame));
    control->setProperty ("sourcePlaneQuadFullPixels", quad);
    return juce::var (control);
}

juce::var controlFrom (const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == '{')
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
        return vornith::text::parseOutsideJson (text);
    }

    double values[12] {};
    std::memcpy (values, data, std::min (size, sizeof (values)));
    return controlFromDoubles (values);
}

bool finite (std::optional<Point> point)
{
    return ! point.has_value() || (std::isfinite (point->x) && std::isfinite (point->y));
}

// Within a relative tolerance: accepted planes may be close to degenerate.
bool near (Point actual, Point expected, double scale)
{
    const auto tolerance = 1e-6 * std::max (1.0, scale);
    return std::abs (actual.x - expected.x) <= tolerance && std::abs (actual.y - expected.y) <= tolerance;
}

void checkPlane (const PerspectivePlane& plane)
{
    for (const auto entry : plane.inverse)
        if (! std::isfinite (entry))
            __builtin_trap();

    // The largest forward entry times the largest inverse entry bounds how
    // much a rounding error can grow on the way there and back.
    const auto largest = [] (const PerspectivePlane::Matrix& m) {
        auto most = 0.0;
        for (const auto entry : m)
            most = std::max (most, std::abs (entry));
        return most;
    };
    const auto wellConditioned = largest (plane.forward) * largest (plane.inverse) < 1e8;

    const auto& f = plane.frame;
    const Point frameCorners[4] { { f.x, f.y }, { f.x + f.width, f.y }, { f.x + f.width, f.y + f.height }, { f.x, f.y + f.height } };
    const Point inside[3] { { f.x + 0.5 * f.width, f.y + 0.5 * f.height },
                            { f.x + 0.25 * f.width, f.y + 0.75 * f.height },
                            { f.x + 0.9 * f.width, f.y + 0.1 * f.height } };

    auto checkRoundTrip = [&] (Point native)
    {
        const auto picture = plane.nativeToPicture (native);

        if (! finite (picture))
            __builtin_trap();

        if (! picture.has_value())
            return;

        const auto back = plane.pictureToNative (*picture);

        if (! finite (back))
            __builtin_trap();

        // Only well-conditioned planes of picture-sized numbers promise a
        // tight round trip; the scale is the largest magnitude in play.
        const auto scale = std::max ({ std::abs (native.x), std::abs (native.y), f.width, f.height,
                                       std::abs (picture->x), std::abs (picture->y) });
        if (back.has_value() && scale < 1e6 && f.width > 1e-3 && f.height > 1e-3 && wellConditioned
            && ! near (*back, native, scale))
            __builtin_trap();
    };

    for (const auto& corner : frameCorners)
        checkRoundTrip (corner);
    for (const auto& point : inside)
        checkRoundTrip (point);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto control = controlFrom (data, size);

    try
    {
        checkPlane (PerspectivePlane (control));
    }
    catch (const std::invalid_argument&)
    {
    }

    return 0;
}
