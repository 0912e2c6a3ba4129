#pragma once

// Stored sounds of every schema, built the way each release wrote them, for
// the checks of the host state and preset trees.

#include <juce_data_structures/juce_data_structures.h>

#include <string_view>

namespace quarmelo::test
{
/** A valid tree of `schema` (1..17): its version text, its parameters at their
    defaults and the root properties that schema requires. */
juce::ValueTree storedSound (int schema);

/** The stored value of `id` in `tree` (the parameter must be stored). */
void setStored (juce::ValueTree& tree, std::string_view id, const juce::var& value);

/** Row of a parameter id. */
int rowOf (std::string_view id);
} // namespace quarmelo::test
