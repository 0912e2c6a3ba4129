/*
 * Turns a list of named surfaces into the juce::var trees that stand for an inventory and its
 * projection. Surfaces collect in one vector, and both writers read it through the same padding
 * step, so for equal counts they list the same ids in the same order. The collected vector is left
 * untouched by writing, so a test may write several sizes from one object.
 */
#include "RouteInventory.h"

namespace quarmelo::test
{
RouteInventory::RouteInventory (bool isR26) : r26 (isR26)
{
    schema = r26 ? juce::var ("quarmelo-r26-surface-inventory/v1") : juce::var (1);
    // These six go in before a test can add its own, so in the r26 case a test's first surface
    // stands at index 6.
    if (r26)
        for (const auto* ref : { "KN-209", "KN-210", "KN-211", "VAL-039", "VAL-040", "VAL-041" })
            add ({ juce::String ("conditional-") + ref, ref, "knob", { 5000, 5000, 10, 10 } });
}

RouteInventory& RouteInventory::add (Surface surface)
{
    surfaces.push_back (std::move (surface));
    return *this;
}

std::vector<Surface> RouteInventory::padded (int count) const
{
    if (count < 0)
        count = r26 ? 203 : 198;
    // Works on a copy so that fillers do not pile up in `surfaces`. Filler numbers go on from the
    // index: after two surfaces the first filler is filler-2 at x 6002.
    auto result = surfaces;
    // Filler surfaces lie outside the artboard, so nothing live matches them.
    for (int i = (int) result.size(); i < count; ++i)
        result.push_back ({ "filler-" + juce::String (i), "FILL-" + juce::String (i), "knob", { 6000 + i, 6000, 8, 8 } });
    // Cuts from the end when more surfaces were added than asked for; a count of 4 in the r26 case
    // keeps only the first four conditional refs.
    result.resize ((size_t) juce::jmax (0, count));
    return result;
}

juce::var RouteInventory::frame (juce::Rectangle<int> r)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("x", r.getX());
    object->setProperty ("y", r.getY());
    object->setProperty ("width", r.getWidth());
    object->setProperty ("height", r.getHeight());
    return juce::var (object);
}

juce::var RouteInventory::variant (const juce::String& parameterId, const juce::String& op, double value,
                                   const juce::var& projection)
{
    auto* when = new juce::DynamicObject();
    when->setProperty ("parameterId", parameterId);
    when->setProperty ("normalizedValue", value);
    when->setProperty ("operator", op);
    auto* object = new juce::DynamicObject();
    object->setProperty ("when", juce::var (when));
    object->setProperty ("projection", projection);
    return juce::var (object);
}

juce::var RouteInventory::inventory (int count) const
{
    juce::Array<juce::var> list;
    for (const auto& surface : padded (count))
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", surface.id);
        object->setProperty ("ref", surface.ref);
        object->setProperty ("name", surface.id.toUpperCase());
        object->setProperty ("type", surface.type);
        object->setProperty ("frame", frame (surface.frame));
        list.add (juce::var (object));
    }
    auto* result = new juce::DynamicObject();
    result->setProperty ("schema", schema);
    result->setProperty ("surfaces", list);
    return juce::var (result);
}

juce::var RouteInventory::projection (int count) const
{
    juce::Array<juce::var> controls;
    for (const auto& surface : padded (count))
    {
        auto* control = new juce::DynamicObject();
        control->setProperty ("sourceId", surface.id);
        // A void value leaves the property out altogether instead of writing an empty one.
        if (! surface.stateVariants.isVoid())
            control->setProperty ("stateVariants", surface.stateVariants);
        controls.add (juce::var (control));
    }
    auto* result = new juce::DynamicObject();
    result->setProperty ("controls", controls);
    return juce::var (result);
}
} // namespace quarmelo::test
