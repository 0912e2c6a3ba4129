// The picture plane of a projected control, read from its quad corners.

#include "UI/SkinSession/NativeSkinContent.h"

#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
// Accepts only an array of exactly two entries, x then y, and throws std::invalid_argument for
// anything else.
juce::Point<double> cornerFrom (const juce::var& corner)
{
    const auto* pair = corner.getArray();

    if (pair == nullptr || pair->size() != 2)
        throw std::invalid_argument ("Invalid projected widget corner");

    return { static_cast<double> (pair->getReference (0)), static_cast<double> (pair->getReference (1)) };
}
} // namespace

DisplayPlane planeFor (const juce::var& control, juce::Point<int> canvas)
{
    // An absent property reads as a void var, whose getArray is null, so it throws just like a
    // wrong corner count.
    const auto* corners = control["sourcePlaneQuadFullPixels"].getArray();

    if (corners == nullptr || corners->size() != 4)
        throw std::invalid_argument ("Missing projected widget quad");

    DisplayQuad quad;

    // The corners keep their order from the JSON; nothing here sorts them.
    for (int i = 0; i < 4; ++i)
        quad[static_cast<size_t> (i)] = cornerFrom (corners->getReference (i));

    return DisplayPlane::fromQuad (control["sourceId"].toString(), quad, canvas);
}
} // namespace vornith::skin::native
