/*
 * Turns a pedal's native x position into canvas pixels for its picture and its shadow. The
 * distance from the position a picture was taken at is multiplied by the package's translation per
 * native unit, rounded, and added to the place of that picture. `slot` indexes package.pedals
 * unchecked, so callers must pass a valid one.
 */
#include "UI/SkinSession/Effects/EffectsPedalPlacement.h"

#include "UI/SkinSurface/JsonNumber.h"

#include <cmath>
#include <cstdlib>

namespace vornith::skin::native::effects
{
// For example 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven (double value) noexcept
{
    // nearbyint follows the default rounding mode, which rounds halves to even.
    return r27::saturatedPixel (std::nearbyint (value));
}

namespace
{
    juce::Point<int> roundedShift (const EffectsSkinPackage& package, int distance) noexcept
    {
        const auto t = package.translationPerNativeX;
        return { roundHalfEven (distance * t.x), roundHalfEven (distance * t.y) };
    }
} // namespace

juce::Point<double> pedalShift (const EffectsSkinPackage& package, int slot, int position) noexcept
{
    // Left unrounded, unlike the distance used by pedalOrigin.
    const double distance = position - package.pedals[(size_t) slot].nativeOriginX;
    return { distance * package.translationPerNativeX.x, distance * package.translationPerNativeX.y };
}

juce::Point<int> pedalOrigin (const EffectsSkinPackage& package, int slot, int position) noexcept
{
    const auto& pedal = package.pedals[(size_t) slot];
    return pedal.rasterOrigin + roundedShift (package, position - pedal.nativeOriginX);
}

juce::Rectangle<int> pedalBounds (const EffectsSkinPackage& package, int slot, int position) noexcept
{
    const auto& view = package.pedals[(size_t) slot].view;
    if (view == nullptr)
        return {};
    // Built from two opposite corners.
    return { pedalOrigin (package, slot, position), pedalOrigin (package, slot, position) + view->canvas };
}

const EffectsSkinPackage::Pedal::Shadow* nearestShadow (const EffectsSkinPackage::Pedal& pedal, int position) noexcept
{
    const EffectsSkinPackage::Pedal::Shadow* nearest = nullptr;
    // The strict comparison lets the earlier shadow win a tie: at 50, one taken at 0 beats a later
    // one at 100.
    for (const auto& shadow : pedal.shadows)
        if (nearest == nullptr || std::abs (position - shadow.nativeX) < std::abs (position - nearest->nativeX))
            nearest = &shadow;
    return nearest;
}

juce::Rectangle<int> shadowBounds (const EffectsSkinPackage& package, int slot, int position) noexcept
{
    const auto* shadow = nearestShadow (package.pedals[(size_t) slot], position);
    if (shadow == nullptr)
        return {};
    // Measured from the shadow's own position, not the pedal's origin.
    return shadow->bounds + roundedShift (package, position - shadow->nativeX);
}
} // namespace vornith::skin::native::effects
