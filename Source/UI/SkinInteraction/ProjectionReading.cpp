// Reading a projection: the crop of the full render the picture shows and
// one entry per control, each with its base plane and state-variant planes.
// Any refusal is thrown as std::invalid_argument; setProjection turns it
// into its error text and keeps the projection it had.

#include "UI/SkinInteraction/ProjectedInteractionState.h"
#include "UI/SkinSurface/JsonNumber.h"

#include <set>
#include <stdexcept>

namespace vornith::skin::r27
{
namespace
{
[[noreturn]] void refuse (const char* message)
{
    throw std::invalid_argument (message);
}

double number (const juce::var& value)
{
    const auto result = finiteJsonNumber (value);

    if (! result)
        refuse ("Non-finite projection coordinate");

    return *result;
}

bool isArrayOfSize (const juce::var& value, int size)
{
    return value.isArray() && value.size() == size;
}

ProjectedInteraction::Impl::Crop readCrop (const juce::var& framing)
{
    // A missing member reads as a void value, which is not an array, so absent framing, crop or
    // size all end in the refusal below.
    const auto& crop = framing["crop"];
    const auto& fullSize = framing["fullRenderSize"];

    if (! isArrayOfSize (crop, 4) || ! isArrayOfSize (fullSize, 2))
        refuse ("Missing full render size or crop");

    const ProjectedInteraction::Impl::Crop result { number (crop[0]), number (crop[1]), number (crop[2]), number (crop[3]) };

    if (result.width <= 0.0 || result.height <= 0.0)
        refuse ("Crop escapes the full render");

    const auto fullWidth = number (fullSize[0]);
    const auto fullHeight = number (fullSize[1]);

    // Touching the edge is allowed: x 100 with width 800 fits a render 900 wide, while x 101
    // reaches 901 and is refused. As the crop has a positive size, this also rules out a zero or
    // negative render size.
    if (result.x < 0.0 || result.y < 0.0 || result.x + result.width > fullWidth || result.y + result.height > fullHeight)
        refuse ("Crop escapes the full render");

    return result;
}

std::vector<PerspectivePlane> planesOf (const juce::var& control)
{
    // The control itself describes the base plane, so variant i ends up at index i + 1. A control
    // without a stateVariants array has just the one plane.
    std::vector<PerspectivePlane> planes { PerspectivePlane (control) };

    if (const auto* variants = control["stateVariants"].getArray())
        for (const auto& variant : *variants)
            planes.emplace_back (variant["projection"]);

    return planes;
}
} // namespace

ProjectedInteraction::Impl::Projection ProjectedInteraction::Impl::readProjection (const juce::var& projection) const
{
    if (! routing.resolve || ! routing.sourceIdForRef || routing.expectedRoutes == 0 || host == nullptr)
        refuse ("Native route owner is unavailable");

    // Runs before any member of the projection is read here; what it throws passes through
    // unchanged to setProjection.
    if (routing.checkReplacement)
        routing.checkReplacement (projection);

    Projection result;
    result.crop = readCrop (projection["framing"]);

    const auto* controls = projection["controls"].getArray();

    // The exact count, together with the refusal of duplicates below, means an accepted projection
    // has expectedRoutes distinct source ids. Whether each has a live widget is not asked here.
    if (controls == nullptr || (std::size_t) controls->size() != routing.expectedRoutes)
        refuse ("Incomplete projection routes");

    std::set<juce::String> seen;
    result.entries.reserve ((std::size_t) controls->size());

    for (const auto& control : *controls)
    {
        const auto sourceId = control["sourceId"].toString();

        // insert reports false for an id already seen. The reference must lead back to the same
        // id; an unknown one gives an empty string, which cannot equal the non-empty sourceId.
        if (sourceId.isEmpty() || ! seen.insert (sourceId).second
            || routing.sourceIdForRef (control["ref"].toString()) != sourceId)
            refuse ("Unknown or duplicate projection source");

        result.entries.push_back ({ sourceId, planesOf (control) });
    }

    return result;
}
} // namespace vornith::skin::r27
