#pragma once

// Surface inventories and projections written at test time: the surfaces a
// test names, padded with surfaces that stand nowhere on the artboard up to
// the count the schema promises.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quarmelo::test
{
struct Surface
{
    juce::String id;
    juce::String ref;
    juce::String type;
    juce::Rectangle<int> frame;
    /** The projection entry's "stateVariants", or void. */
    juce::var stateVariants {};
};

class RouteInventory
{
public:
    /** r26: the string schema with 203 surfaces, including the six
        conditional refs; else the integer schema 1 with 198. */
    explicit RouteInventory (bool r26);

    RouteInventory& add (Surface surface);

    /** Pads to `count` (default: the schema's own) and writes the inventory. */
    juce::var inventory (int count = -1) const;
    /** One control per surface of `inventory (count)`. */
    juce::var projection (int count = -1) const;

    static juce::var frame (juce::Rectangle<int> r);
    /** A state variant: `projection` is used while `parameterId op value` holds. */
    static juce::var variant (const juce::String& parameterId, const juce::String& op, double value, const juce::var& projection);

    juce::var schema;
    std::vector<Surface> surfaces;

private:
    std::vector<Surface> padded (int count) const;
    bool r26;
};
} // namespace quarmelo::test
