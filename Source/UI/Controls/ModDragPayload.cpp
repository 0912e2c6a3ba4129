/*
 * Packs a dragged modulation source into a JUCE variant, reads it back, and works out which matrix
 * route a drop should produce. readPayload() guards types and ranges; planKnobDrop() then picks
 * between moving the dragged route, refusing a duplicate and filling a free slot. Planning returns
 * a proposal, which the caller writes when ok is set.
 */
#include "UI/Controls/ModDragPayload.h"

#include "DSP/Modulation/ModDestinations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::ui::moddrag
{
namespace
{
constexpr int lastSource = (int) dsp::mod::modSourceCount - 1;

// A knob this close to the middle of its travel is taken as centred.
constexpr float centreTolerance = 0.0001f;
constexpr float smallestNewDepth = 5.0f;

const juce::Identifier kindProperty { "kind" };
const juce::Identifier sourceProperty { "source" };
const juce::Identifier slotProperty { "slot" };

/** The whole number a description property holds, when it holds one. */
std::optional<int> wholeNumber (const juce::var& value)
{
    // Integers and whole doubles are taken, so 3.0 gives 3, while 3.5, booleans and strings give
    // nothing.
    if (value.isInt() || value.isInt64())
    {
        const auto number = (juce::int64) value;
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return (int) number;
        return std::nullopt;
    }

    if (value.isDouble())
    {
        const auto number = (double) value;
        // The bound of 1e9 keeps the conversion inside int's range; converting a double beyond
        // that range would be undefined.
        if (std::isfinite (number) && std::floor (number) == number && std::abs (number) < 1.0e9)
            return (int) number;
    }

    return std::nullopt;
}

juce::String routingLabel (int source, int destination)
{
    const auto label = dsp::mod::destinations[(std::size_t) destination].label;
    return sourceName (source) + " -> " + juce::String (label.data(), label.size());
}

// The depth in percent that takes the knob to its upper end: 0.25 leaves 0.75 of travel and gives
// 75. Above about 0.95 the floor of 5 percent applies.
float newRouteDepth (float value)
{
    const auto travelLeft = 1.0f - value;
    if (travelLeft < 0.05f)
        return smallestNewDepth;
    return std::min (travelLeft * 100.0f, 100.0f);
}
} // namespace

juce::var makePayload (int source, int slot)
{
    auto* description = new juce::DynamicObject();
    description->setProperty (kindProperty, payloadKind);
    description->setProperty (sourceProperty, source);
    description->setProperty (slotProperty, slot);
    // The variant holds a counted reference to the object, which is freed with the last copy.
    return juce::var (description);
}

bool isModSourcePayload (const juce::var& description)
{
    const auto* object = description.getDynamicObject();
    return object != nullptr && object->getProperty (kindProperty).isString()
           && object->getProperty (kindProperty).toString() == payloadKind;
}

std::optional<DroppedSource> readPayload (const juce::var& description)
{
    if (! isModSourcePayload (description))
        return std::nullopt;

    const auto* object = description.getDynamicObject();
    const auto source = wholeNumber (object->getProperty (sourceProperty));
    if (! source.has_value() || *source < 0 || *source > lastSource)
        return std::nullopt;

    DroppedSource dropped { *source, -1 };
    // A missing slot is accepted, but one that is present and malformed rejects the whole
    // description.
    if (object->hasProperty (slotProperty))
    {
        const auto slot = wholeNumber (object->getProperty (slotProperty));
        if (! slot.has_value() || *slot < -1 || *slot >= preview::modMatrixSlotCount)
            return std::nullopt;
        dropped.slot = *slot;
    }
    return dropped;
}

juce::String sourceName (int source)
{
    if (source < 0 || source > lastSource)
        return {};
    const auto name = dsp::mod::modSourceNames[(std::size_t) source];
    return juce::String (name.data(), name.size());
}

KnobDropPlan planKnobDrop (const preview::ModMatrixModel& matrix, const preview::ModMatrixSnapshot& snapshot,
                           preview::Control control, float value, int source, int slot)
{
    KnobDropPlan plan;
    const auto destination = matrix.destinationIndexForControl (control);
    // Source 0 passes readPayload() but is refused here. These checks also have to come before the
    // label, which indexes the source and destination tables.
    if (source < 1 || source > lastSource || slot < -1 || slot >= preview::modMatrixSlotCount
        || destination < 0 || destination >= (int) dsp::mod::destinationCount)
        return plan;

    const auto label = routingLabel (source, destination);

    // A dragged slot that has been emptied meanwhile fails this test, and the drop is then treated
    // as a fresh source.
    if (slot >= 0 && snapshot.routes[(std::size_t) slot].source > 0)
    {
        plan.ok = true;
        plan.targetSlot = plan.existingSlot = slot;
        plan.route = snapshot.routes[(std::size_t) slot];
        plan.route.destination = destination;
        plan.message = label;
        return plan;
    }

    for (int existing = 0; existing < preview::modMatrixSlotCount; ++existing)
    {
        const auto& route = snapshot.routes[(std::size_t) existing];
        if (route.source > 0 && route.source == source && route.destination == destination)
        {
            plan.existingSlot = existing;
            plan.message = label + ": ALREADY ASSIGNED";
            return plan;
        }
    }

    const auto freeSlot = matrix.firstFreeSlot();
    if (freeSlot < 0 || freeSlot >= preview::modMatrixSlotCount)
    {
        plan.message = "MOD MATRIX FULL";
        return plan;
    }

    // std::clamp does not repair NaN, so a value that is not finite counts as 0 and yields full
    // depth.
    const auto knob = std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.0f;
    const auto centred = std::abs (knob - 0.5f) <= centreTolerance;

    plan.ok = true;
    plan.targetSlot = plan.existingSlot = freeSlot;
    plan.route.source = source;
    plan.route.destination = destination;
    // At 0.5 the route gets mode true and depth 100; at 0.25 it gets mode false and depth 75.
    plan.route.mode = centred;
    plan.route.depth = centred ? 100.0f : newRouteDepth (knob);
    plan.message = label;
    return plan;
}
} // namespace vornith::ui::moddrag
